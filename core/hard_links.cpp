/*
 * Keeps a mutex-guarded map from a source file's device and inode to its copy; lookups return the
 * copy by value, usable after the lock is released.
 */
#include "core/hard_links.h"

#include <utility>

namespace zd {

std::optional<HardLinks::Copy> HardLinks::Find(std::uint64_t dev, std::uint64_t ino) const {
    std::lock_guard lock(mutex_);
    const auto it = copies_.find({dev, ino});
    if (it == copies_.end()) return std::nullopt;
    return it->second;
}

void HardLinks::Remember(std::uint64_t dev, std::uint64_t ino, Copy copy) {
    std::lock_guard lock(mutex_);
    copies_.try_emplace({dev, ino}, std::move(copy));
}

}  // namespace zd

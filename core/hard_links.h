// The copies a run made of source files that have more than one name (hard links), so that the
// other names of such a file become links to its copy, as they are in the source. Only files
// with a link count above one come here, keyed by the source's device and inode: the entries
// of a scanned tree carry nothing of this.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zd {

class HardLinks {
  public:
    // A copy made by the run: its path and what it was when made (its device and inode), so
    // that an entry put in its place since is not taken for it.
    struct Copy {
        std::string path;
        std::uint64_t dev = 0;
        std::uint64_t ino = 0;
    };

    // The copy made of the source file (device, inode), if the run made one.
    std::optional<Copy> Find(std::uint64_t dev, std::uint64_t ino) const;
    // Notes the copy of a source file; a copy noted first stays.
    void Remember(std::uint64_t dev, std::uint64_t ino, Copy copy);

  private:
    struct Key {
        std::uint64_t dev, ino;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return std::hash<std::uint64_t>()(k.ino * 0x9e3779b97f4a7c15ull ^ k.dev);
        }
    };

    mutable std::mutex mutex_;  // copies of new folders are made by several threads
    std::unordered_map<Key, Copy, KeyHash> copies_;
};

}  // namespace zd

/*
 * Builds, recognises and clears away names of temporary files. MakeTempName joins the prefix, a
 * tag hashed from the target's name and a random part. The predicates test for that same layout,
 * and both removal functions use them as the filter of one folder scan. Since the tag depends on
 * nothing but the target's name, a later process can find the leftovers of a target without any
 * stored list.
 */
#include "platform/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>

#include "core/filesystem.h"
#include "platform/at_path.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

constexpr std::string_view kTempPrefix = ".zelvo-tmp-";
constexpr std::size_t kHexDigits = 16;
constexpr std::size_t kTagDigits = 8;  // the first digits tell the target's name

std::uint64_t Mix(std::uint64_t x) {  // splitmix64 finaliser
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t HashName(std::string_view name) {  // FNV-1a
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

std::uint64_t NextRandom() {
    // Drawn once per process; the counter then gives each call its own input to Mix without a
    // lock.
    static const std::uint64_t seed = [] {
        std::random_device rd;
        return (std::uint64_t{rd()} << 32) ^ rd();
    }();
    static std::atomic<std::uint64_t> counter{0};
    return Mix(seed + counter.fetch_add(1, std::memory_order_relaxed));
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The lowest `digits` hex digits of bits, most significant first.
std::string Hex(std::uint64_t bits, std::size_t digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digits, '0');
    // Filled from the right, so short values keep leading zeros: 0x2f with 4 digits gives "002f".
    for (std::size_t i = digits; i-- > 0; bits >>= 4)
        out[i] = kHex[bits & 15];
    return out;
}

std::string NameTag(std::string_view targetName) {
    const std::uint64_t h = HashName(targetName);
    // Hex keeps just the low 32 bits here, so the high half is folded into them first.
    return Hex(h ^ (h >> 32), kTagDigits);
}

// Removes the entries of folder that are not folders and whose names pass `matches`.
template <class Matches>
int RemoveEntries(const std::string& folder, Matches matches) {
    const int fd = posix::OpenAt(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // Once fdopendir succeeds the stream owns fd and closedir closes it; only after a failure
        // is it closed here.
        if (fd >= 0) ::close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        // Some file systems report DT_UNKNOWN, which passes this test; unlinkat without
        // AT_REMOVEDIR still refuses a folder.
        if (e->d_type != DT_DIR && matches(std::string_view(e->d_name)) &&
            ::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

std::string MakeTempName(std::string_view targetName) {
    return std::string(kTempPrefix) + NameTag(targetName) +
           Hex(NextRandom(), kHexDigits - kTagDigits);
}

bool IsTempName(std::string_view name) {
    // 11 prefix characters and 16 digits: exactly 27.
    if (name.size() != kTempPrefix.size() + kHexDigits || !name.starts_with(kTempPrefix))
        return false;
    for (const char c : name.substr(kTempPrefix.size()))
        if (!IsLowerHex(c)) return false;
    return true;
}

bool IsTempNameOf(std::string_view name, std::string_view targetName) {
    return IsTempName(name) && name.substr(kTempPrefix.size(), kTagDigits) == NameTag(targetName);
}

int RemoveTempsOf(const std::string& target) {
    const std::string_view name = posix::LastComponent(target);
    const std::string folder = posix::ParentOf(target);
    return RemoveEntries(folder.empty() ? "." : folder,
                         [&](std::string_view e) { return IsTempNameOf(e, name); });
}

int LinuxFileSystem::RemoveStaleTemps(const std::string& folder) {
    return RemoveEntries(folder, IsTempName);
}

}  // namespace zd

#include "platform/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>

#include "core/filesystem.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

constexpr std::string_view kTempPrefix = ".zelvo-tmp-";
constexpr std::size_t kHexDigits = 16;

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

}  // namespace

std::string MakeTempName(std::string_view targetName) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t bits = NextRandom() ^ HashName(targetName);
    std::string name(kTempPrefix);
    name.resize(kTempPrefix.size() + kHexDigits);
    for (std::size_t i = name.size(); i-- > kTempPrefix.size(); bits >>= 4)
        name[i] = kHex[bits & 15];
    return name;
}

bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kHexDigits || !name.starts_with(kTempPrefix))
        return false;
    for (const char c : name.substr(kTempPrefix.size()))
        if (!IsLowerHex(c)) return false;
    return true;
}

int LinuxFileSystem::RemoveStaleTemps(const std::string& folder) {
    const posix::AtPath at(folder);
    const int fd = ::openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_DIR && IsTempName(e->d_name) &&
            ::unlinkat(::dirfd(dir), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace zd

#include "platform/xattr_copy.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zd {
namespace {

constexpr std::string_view kAccessAcl = "system.posix_acl_access";
constexpr std::string_view kDefaultAcl = "system.posix_acl_default";

bool Unsupported(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP;
}

// What an attribute of the source is to the copy.
enum class Kind { Skip, Plain, Acl, Privileged };

Kind KindOf(std::string_view name, bool folders) {
    if (name.starts_with("user.")) return Kind::Plain;
    if (name == kAccessAcl || (folders && name == kDefaultAcl)) return Kind::Acl;
    if (name.starts_with("security.") || name.starts_with("trusted.")) return Kind::Privileged;
    return Kind::Skip;  // other system.* names belong to one file system
}

// The attribute names of fd; empty where its file system has none. False with errno on failure.
bool ListNames(int fd, std::vector<std::string>& names) {
    std::vector<char> buffer;
    for (;;) {
        const ssize_t want = ::flistxattr(fd, nullptr, 0);
        if (want < 0) return Unsupported(errno);
        if (want == 0) return true;
        buffer.resize(static_cast<std::size_t>(want));
        const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: a name was added meanwhile
    }
    for (std::size_t i = 0; i < buffer.size();) {
        const std::size_t len = ::strnlen(buffer.data() + i, buffer.size() - i);
        names.emplace_back(buffer.data() + i, len);
        i += len + 1;
    }
    return true;
}

// The value of one attribute; false with errno (ENODATA when it went meanwhile).
bool ReadValue(int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t want = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (want < 0) return false;
        value.resize(static_cast<std::size_t>(want));
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The group bits an access ACL really grants the owning group: its group entry within the
// mask. The stored form is a version word, then entries of tag (16 bits), permissions (16 bits)
// and id (32 bits), little-endian.
mode_t OwningGroupBits(const std::vector<char>& acl, mode_t groupBits) {
    constexpr std::uint16_t kGroupObj = 0x04, kMask = 0x10;
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(acl[at]) |
                                          static_cast<unsigned char>(acl[at + 1]) << 8);
    };
    mode_t group = groupBits, mask = 07;
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        if (word(at) == kGroupObj) group = word(at + 2) & 07;
        if (word(at) == kMask) mask = word(at + 2) & 07;
    }
    return group & mask;
}

// Takes the attribute off fd unless it is not there; 0 or the errno.
int Remove(int fd, std::string_view name) {
    if (::fremovexattr(fd, std::string(name).c_str()) == 0) return 0;
    return errno == ENODATA || Unsupported(errno) ? 0 : errno;
}

// Takes off out what the source lacks: the ACLs and, between folders, user.* attributes.
int RemoveMissing(int out, const std::vector<std::string>& kept, bool folders) {
    const auto lacks = [&](std::string_view name) {
        return std::find(kept.begin(), kept.end(), name) == kept.end();
    };
    std::vector<std::string> present;
    if (folders) {
        if (!ListNames(out, present)) return Unsupported(errno) ? 0 : errno;
    } else {
        present.emplace_back(kAccessAcl);  // a new file has nothing else of its own
    }
    for (const std::string& name : present) {
        const bool ours = name == kAccessAcl || name == kDefaultAcl || name.starts_with("user.");
        if (!ours || !lacks(name)) continue;
        if (const int err = Remove(out, name)) return err;
    }
    return 0;
}

}  // namespace

int CopyExtendedAttributes(int in, int out, bool folders, mode_t& mode) {
    std::vector<std::string> names;
    if (!ListNames(in, names)) return errno;
    std::vector<char> value;
    for (const std::string& name : names) {
        const Kind kind = KindOf(name, folders);
        if (kind == Kind::Skip) continue;
        if (!ReadValue(in, name, value)) {
            if (errno == ENODATA || kind == Kind::Privileged) continue;
            return errno;
        }
        if (::fsetxattr(out, name.c_str(), value.data(), value.size(), 0) == 0) continue;
        const int err = errno;
        if (kind == Kind::Privileged &&
            (Unsupported(err) || err == EPERM || err == EACCES || err == EINVAL))
            continue;  // not for this process, or not for this file system
        if (!Unsupported(err)) return err;
        if (name == kAccessAcl)
            mode = (mode & ~mode_t{070}) | OwningGroupBits(value, mode >> 3 & 07) << 3;
    }
    return RemoveMissing(out, names, folders);
}

}  // namespace zd

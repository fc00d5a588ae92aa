// Small pieces the Linux file system code shares: an owned descriptor and path arithmetic on
// byte strings.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace zd::posix {

// A file descriptor closed when the object goes.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Hands the descriptor over: the object no longer closes it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes now and reports what close said: 0, or the errno.
    int Close() {
        const int rc = ::close(std::exchange(fd_, -1));
        return rc == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
};

// The text after the last '/' (the whole path when there is none).
inline std::string_view LastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The path with its last component cut off: "/a/b" -> "/a", "/a" -> "/", "/" -> "".
// A relative path without a '/' has no parent here ("").
inline std::string ParentOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/") return {};
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// The path without trailing slashes, "/" staying "/".
inline std::string_view TrimTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// Sets the mode of what a descriptor refers to, an O_PATH one included (fchmod refuses those),
// through its /proc/self/fd link: the very file it was opened on, however it is named now.
// 0 or the errno.
inline int ChmodThrough(int fd, unsigned mode) {
    if (::fchmod(fd, mode) == 0) return 0;
    if (errno != EBADF) return errno;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    return ::chmod(link.c_str(), mode) == 0 ? 0 : errno;
}

// Calls attempt(p) for the path and then each parent in turn while attempt fails with errno
// ENOENT or ENOTDIR; true as soon as one succeeds.
template <class Attempt>
bool OnNearestExisting(std::string_view path, Attempt attempt) {
    std::string p(TrimTrailingSlashes(path));
    while (!p.empty()) {
        if (attempt(p)) return true;
        if (errno != ENOENT && errno != ENOTDIR) return false;
        p = ParentOf(p);
    }
    return false;
}

// How often a call that a busy network or FUSE mount answered with EAGAIN is tried again.
constexpr int kBusyRetries = 3;

// Calls op (a system call's wrapper answering a negative value with errno on failure) until a
// slow mount stops saying "not now": again at once after EINTR (a signal came first), and after
// a growing pause of a few milliseconds up to kBusyRetries times after EAGAIN. op's answer; a
// lasting EAGAIN is a failure like any other. Never for close, whose descriptor is gone even
// when it says EINTR.
template <class Op>
auto RetryBusy(Op op) {
    for (int busy = 0;;) {
        const auto rc = op();
        if (rc >= 0 || (errno != EINTR && errno != EAGAIN)) return rc;
        if (errno == EAGAIN) {
            if (++busy > kBusyRetries) return rc;
            std::this_thread::sleep_for(std::chrono::milliseconds(5 << busy));
        }
    }
}

}  // namespace zd::posix

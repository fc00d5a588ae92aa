// Copying one file: into a hidden temporary file beside the target, then renamed over it, so
// that the target is either the old file or the whole new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/at_path.h"
#include "platform/fs_traits.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"
#include "platform/sparse_copy.h"
#include "platform/temp_names.h"
#include "platform/xattr_copy.h"

namespace zd {
namespace {

using posix::UniqueFd;

constexpr std::int64_t kChunk = 4 << 20;
constexpr int kTempAttempts = 16;

// A temporary entry that is removed again unless it was renamed over its target.
class PendingTemp {
  public:
    PendingTemp() = default;
    ~PendingTemp() {
        if (path_.empty()) return;
        const posix::AtPath at(path_);
        ::unlinkat(at.dir(), at.name(), 0);
    }
    PendingTemp(const PendingTemp&) = delete;
    PendingTemp& operator=(const PendingTemp&) = delete;

    // Emptied by whoever renames the entry away.
    std::string& path() { return path_; }
    void Adopt(std::string path) { path_ = std::move(path); }

  private:
    std::string path_;
};

// Makes a temporary entry in the target's folder with make(folder fd, name), which answers -1
// with errno on failure; a name already taken is retried with another. Returns make's answer.
template <class Make>
int CreateTemp(const std::string& target, PendingTemp& temp, Make make) {
    const std::string_view name = posix::LastComponent(target);
    const std::string folder = target.substr(0, target.size() - name.size());  // with its '/'
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string path = folder + MakeTempName(name);
        const posix::AtPath at(path);
        const int rc = posix::RetryBusy([&] { return make(at.dir(), at.name()); });
        if (rc >= 0) {
            temp.Adopt(std::move(path));
            return rc;
        }
        if (errno != EEXIST || at.Unreached()) {
            errno = at.Errno();
            break;
        }
    }
    return -1;
}

// The target text of a symlink; sizeHint is its lstat size.
bool ReadLink(const std::string& path, std::int64_t sizeHint, std::string& text) {
    text.resize(std::max<std::size_t>(static_cast<std::size_t>(sizeHint) + 1, 64));
    for (;;) {
        const posix::AtPath at(path);
        const ssize_t n = ::readlinkat(at.dir(), at.name(), text.data(), text.size());
        if (n < 0) {
            errno = at.Errno();
            return false;
        }
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return true;
        }
        text.resize(text.size() * 2);  // the link grew since lstat
    }
}

// Whether a failed copy of bytes failed on the copy's side (the source reads fine).
bool WriteError(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

OpResult Fail(std::string_view operation, int err) {
    return OpResult::Failure(operation, err);
}

}  // namespace

OpResult LinuxFileSystem::CopyFile(const std::string& source, const std::string& target,
                                   const CopyOptions& options) {
    if (posix::LastComponent(target).empty()) return Fail("create", EISDIR);
    OpResult r = CopyOnce(source, target, options);
    // A network mount answers ESTALE when a file or folder it handed out is gone on the server
    // (replaced there, or the server restarted): the folders below the held ones are opened
    // anew, once, and the copy starts over (its temporary file was removed with the failure).
    if (!r.ok && !r.cancelled && r.error == ESTALE) {
        posix::AtPath(source).ForgetFolders();
        posix::AtPath(target).ForgetFolders();
        r = CopyOnce(source, target, options);
    }
    return r;
}

OpResult LinuxFileSystem::CopyOnce(const std::string& source, const std::string& target,
                                   const CopyOptions& options) {
    // O_NOFOLLOW turns a symlink source into ELOOP, which sends it down the symlink path without
    // an extra lstat for every plain file. O_NONBLOCK keeps a FIFO that took a file's place from
    // hanging the copy; plain files ignore it.
    const posix::AtPath from(source);
    UniqueFd in(posix::RetryBusy([&] {
        return ::openat(from.dir(), from.name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }));
    if (!in) return errno == ELOOP ? CopySymlink(source, target) : Fail("open", from.Errno());
    return CopyRegular(in.get(), target, options);
}

OpResult LinuxFileSystem::CopyRegular(int in, const std::string& target,
                                      const CopyOptions& options) {
    struct stat st {};
    if (::fstat(in, &st) != 0) return Fail("open", errno);
    if (!S_ISREG(st.st_mode)) return Fail("open", S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP);

    // Made with the source's permission bits as far as the umask lets them (so that most
    // copies need no chmod: a round trip on a slow mount), never with more, and writable by its
    // owner alone until it is whole: nobody else can put bytes into it meanwhile.
    mode_t mode = st.st_mode & 07777;  // narrowed where an ACL cannot be kept
    const mode_t created = mode & 0755;
    const auto makeFile = [created](int dir, const char* name) {
        return ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
    };
    const bool severalNames = options.links && st.st_nlink > 1;
    if (severalNames) {
        if (const auto copy = options.links->Find(st.st_dev, st.st_ino)) {
            if (auto linked = LinkToCopy(*copy, target)) return *linked;
        }
    }
    PendingTemp temp;
    UniqueFd out(CreateTemp(target, temp, makeFile));
    if (!out) return Fail("create", errno);

    const std::int64_t size = st.st_size;
    // A large file is read front to back: the kernel may read further ahead (as cp asks).
    if (size > kChunk) ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    ExtentMover mover(in, out.get(), size, st.st_blocks * 512 < size);
    for (std::int64_t done = 0; done < size;) {
        if (done > 0 && options.cancel && options.cancel()) return OpResult::Cancelled();
        const auto want = static_cast<std::size_t>(std::min(size - done, kChunk));
        const ssize_t n = mover.Move(want);
        if (n < 0) return Fail(WriteError(errno) ? "write" : "copy", errno);
        if (n == 0) break;  // the source shrank meanwhile: what was there is the copy
        done += n;
        if (const int err = OnCopyChunk(target, done)) return Fail("write", err);
        if (options.progress) options.progress(done);
    }
    if (const int err = mover.Finish()) return Fail("write", err);

    // A file rewritten meanwhile would give a copy of old and new parts that a later run,
    // seeing its time, takes for whole.
    struct stat after {};
    if (::fstat(in, &after) != 0) return Fail("copy", errno);
    if (after.st_size != st.st_size || !SameTime(after.st_mtim, st.st_mtim) ||
        !SameTime(after.st_ctim, st.st_ctim))
        return OpResult::Failure("copy", EAGAIN, "the file changed while it was copied");
    if (const int err = CopyExtendedAttributes(in, out.get(), false, mode))
        return Fail("xattr", err);
    // The bits it was made with, as the umask or a folder's default ACL left them (the file
    // system's cache answers); where the file system keeps none the content is still the copy.
    struct stat now {};
    if (options.setModes && (::fstat(out.get(), &now) != 0 || (now.st_mode & 07777) != mode) &&
        ::fchmod(out.get(), mode) != 0 && !posix::ModesNotKept(out.get(), errno))
        return Fail("chmod", errno);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool fuse = posix::OnFuse(out.get());  // gets its times after the rename
    if (!fuse && posix::RetryBusy([&] { return ::futimens(out.get(), times); }) != 0)
        return Fail("utime", errno);
    struct stat made {};
    if (severalNames && ::fstat(out.get(), &made) != 0) return Fail("copy", errno);
    if (const int err = out.Close()) return Fail("close", err);
    OpResult done = CommitTemp(temp.path(), target);
    if (const int err = done.ok && fuse ? posix::SetTimes(target, times) : 0)
        return Fail("utime", err);
    if (done.ok && severalNames)
        options.links->Remember(st.st_dev, st.st_ino, {target, made.st_dev, made.st_ino});
    return done;
}

std::optional<OpResult> LinuxFileSystem::LinkToCopy(const HardLinks::Copy& copy,
                                                    const std::string& target) {
    const posix::AtPath existing(copy.path);
    const auto makeLink = [&](int dir, const char* name) {
        return ::linkat(existing.dir(), existing.name(), dir, name, 0);
    };
    PendingTemp temp;
    if (CreateTemp(target, temp, makeLink) < 0) return std::nullopt;
    struct stat st {};
    const posix::AtPath made(temp.path()), old(target);
    if (::fstatat(made.dir(), made.name(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_dev != copy.dev || st.st_ino != copy.ino)
        return std::nullopt;  // not the copy the run made any more
    // A rename onto another name of the same file would leave the temporary name behind.
    struct stat there {};
    if (::fstatat(old.dir(), old.name(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == st.st_dev && there.st_ino == st.st_ino)
        return OpResult::Success();
    return CommitTemp(temp.path(), target);
}

OpResult LinuxFileSystem::CopySymlink(const std::string& source, const std::string& target) {
    struct stat st {};
    const posix::AtPath from(source);
    if (::fstatat(from.dir(), from.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail("open", from.Errno());
    if (!S_ISLNK(st.st_mode)) return Fail("open", ELOOP);  // a loop among the folders above
    std::string text;
    if (!ReadLink(source, st.st_size, text)) return Fail("readlink", errno);

    const auto makeLink = [&](int dir, const char* name) {
        return ::symlinkat(text.c_str(), dir, name);
    };
    PendingTemp temp;
    if (CreateTemp(target, temp, makeLink) < 0) return Fail("symlink", errno);
    if (const int err = OnCopyChunk(target, static_cast<std::int64_t>(text.size())))
        return Fail("write", err);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const posix::AtPath made(temp.path());
    if (::utimensat(made.dir(), made.name(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail("utime", made.Errno());
    return CommitTemp(temp.path(), target);
}

OpResult LinuxFileSystem::CommitTemp(std::string& tempPath, const std::string& target) {
    const posix::AtPath from(tempPath), to(target);
    // The fault hook answers in the rename's place, retried as the rename would be.
    const int rc = posix::RetryBusy([&] {
        if (const int err = OnCopyRename(target)) {
            errno = err;
            return -1;
        }
        return ::renameat(from.dir(), from.name(), to.dir(), to.name());
    });
    if (rc != 0) return Fail("rename", from.Unreached() ? from.Errno() : to.Errno());
    tempPath.clear();
    return OpResult::Success();
}

int LinuxFileSystem::OnCopyChunk(const std::string&, std::int64_t) {
    return 0;
}
int LinuxFileSystem::OnCopyRename(const std::string&) {
    return 0;
}
int LinuxFileSystem::OnRemove(std::string_view) {
    return 0;
}

}  // namespace zd

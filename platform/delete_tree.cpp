// Deleting a folder with everything in it. The walk holds at most two descriptors at a time
// whatever the depth: it goes down with openat and back up through "..", checking that ".." is
// the folder it came from. Symlinks are unlinked, never followed; a folder of another file
// system (a mount point) is left alone with everything above it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/at_path.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

using posix::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Child {
    std::string name;
    unsigned char type;  // d_type
};

struct Frame {
    std::vector<Child> pending;  // entries still to remove
    std::string name;            // the folder's name in its parent
    dev_t dev;
    ino_t ino;
};

bool ReadChildren(int folderFd, std::vector<Child>& out) {
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") out.push_back({std::string(name), e->d_type});
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

// Opens a folder for emptying, giving it back its owner's rwx bits where they are missing.
// Nothing is opened for a folder on another device than `dev`; st receives the folder's stat.
UniqueFd OpenToEmpty(int parentFd, const char* name, dev_t dev, struct stat& st) {
    UniqueFd fd(::openat(parentFd, name, kFolderFlags));
    if (!fd && errno == EACCES) {
        // Opened up through a descriptor of the folder itself: the mode never lands on what a
        // symlink swapped in meanwhile points to.
        UniqueFd path(::openat(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (path && ::fstat(path.get(), &st) == 0 && st.st_dev == dev &&
            posix::ChmodThrough(path.get(), (st.st_mode & 07777) | S_IRWXU) == 0)
            fd = UniqueFd(::openat(path.get(), ".", kFolderFlags));
    }
    if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_dev != dev) return {};
    if ((st.st_mode & S_IRWXU) != S_IRWXU &&
        ::fchmod(fd.get(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return {};
    return fd;
}

bool IsFolder(int parentFd, const Child& child) {
    if (child.type != DT_UNKNOWN) return child.type == DT_DIR;
    struct stat st {};
    return ::fstatat(parentFd, child.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

// Removes what the open folder holds, as far as it can. veto(name) returns nonzero for an
// entry that must stay.
template <class Veto>
void EmptyFolder(UniqueFd fd, const struct stat& top, Veto veto) {
    std::vector<Frame> stack;
    stack.push_back({{}, {}, top.st_dev, top.st_ino});
    if (!ReadChildren(fd.get(), stack.back().pending)) return;
    for (;;) {
        Frame& frame = stack.back();
        if (!frame.pending.empty()) {
            Child child = std::move(frame.pending.back());
            frame.pending.pop_back();
            if (veto(child.name)) continue;
            if (!IsFolder(fd.get(), child)) {
                ::unlinkat(fd.get(), child.name.c_str(), 0);
                continue;
            }
            struct stat st {};
            UniqueFd sub = OpenToEmpty(fd.get(), child.name.c_str(), top.st_dev, st);
            Frame next{{}, std::move(child.name), st.st_dev, st.st_ino};
            if (!sub || !ReadChildren(sub.get(), next.pending)) continue;
            stack.push_back(std::move(next));
            fd = std::move(sub);
            continue;
        }
        if (stack.size() == 1) return;
        const Frame& above = stack[stack.size() - 2];
        UniqueFd parent(::openat(fd.get(), "..", kFolderFlags));
        struct stat st {};
        if (!parent || ::fstat(parent.get(), &st) != 0 || st.st_dev != above.dev ||
            st.st_ino != above.ino)
            return;  // the tree was moved meanwhile: stop rather than delete elsewhere
        fd = std::move(parent);
        ::unlinkat(fd.get(), frame.name.c_str(), AT_REMOVEDIR);
        stack.pop_back();
    }
}

bool Gone(const posix::AtPath& at) {
    at.ForgetFolders();
    struct stat st {};
    return ::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// The device of the folder that holds the path's last component; -1 when unknown.
dev_t ParentDevice(const posix::AtPath& at, const std::string& path) {
    struct stat parent {};
    if (at.Held()) return ::fstat(at.dir(), &parent) == 0 ? parent.st_dev : static_cast<dev_t>(-1);
    const std::string up = posix::ParentOf(path);
    const posix::AtPath above(up.empty() ? std::string(".") : up);
    if (::fstatat(above.dir(), above.name(), &parent, 0) != 0) return static_cast<dev_t>(-1);
    return parent.st_dev;
}

}  // namespace

bool LinuxFileSystem::DeleteTree(const std::string& path) {
    const std::string top(posix::TrimTrailingSlashes(path));
    if (top.empty() || top == "/") return false;
    const posix::AtPath at(top);
    if (std::string_view(at.name()) == ".") return false;  // a held folder itself stays
    struct stat st {};
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return at.Errno() == ENOENT;
    if (OnRemove(posix::LastComponent(top)) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(at.dir(), at.name(), 0);
        return Gone(at);
    }
    // A mount point is the root of another file system: its device differs from its parent's.
    if (ParentDevice(at, top) != st.st_dev) return false;
    if (UniqueFd fd = OpenToEmpty(at.dir(), at.name(), st.st_dev, st))
        EmptyFolder(std::move(fd), st, [this](std::string_view name) { return OnRemove(name); });
    ::unlinkat(at.dir(), at.name(), AT_REMOVEDIR);
    return Gone(at);
}

}  // namespace zd

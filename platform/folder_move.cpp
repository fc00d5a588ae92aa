#include "platform/folder_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/at_path.h"
#include "platform/mounts.h"
#include "platform/posix_util.h"
#include "platform/tree_anchor.h"

namespace zd {

namespace {

// Whether the folder is the root of a file system: its device differs from its parent's.
bool OnOtherDevice(const std::string& folder) {
    struct stat self {
    }, parent{};
    const std::string up = posix::ParentOf(folder);
    if (up.empty()) return false;
    if (::lstat(folder.c_str(), &self) != 0 || ::stat(up.c_str(), &parent) != 0) return false;
    return self.st_dev != parent.st_dev;
}

// Makes the new folder, 0700 until its contents are in.
OpResult MakeFolder(const std::string& folder) {
    const posix::AtPath at(folder);
    if (::mkdirat(at.dir(), at.name(), 0700) != 0) return OpResult::Failure("mkdir", at.Errno());
    return OpResult::Success();
}

// Copies the folder `from` into the new folder `to`: files and symlinks with the engine's copy
// (no half files), each folder's mode and time after its contents. Entries that cannot be
// copied (a FIFO, a device node, another mounted file system) fail the copy: the source would
// lose them once it is deleted.
OpResult CopyTree(FileSystem& fs, const std::string& from, const std::string& to) {
    const DirListing listing = fs.ListFolder(from);
    if (!listing.ok()) return OpResult::Failure("list", listing.error);
    const auto self = fs.Stat(from);
    if (!self) return OpResult::Failure("list", ENOENT);
    if (const OpResult made = MakeFolder(to); !made.ok) return made;
    for (const DirEntry& e : listing.entries) {
        const std::string source = from + "/" + e.name;
        const std::string target = to + "/" + e.name;
        OpResult r;
        if (e.kind == EntryKind::Folder && e.dev == self->dev) {
            r = CopyTree(fs, source, target);
        } else if (e.kind == EntryKind::File || e.kind == EntryKind::Symlink) {
            r = fs.CopyFile(source, target, {});
        } else {
            r = OpResult::Failure("copy", e.kind == EntryKind::Folder ? EXDEV : ENOTSUP);
        }
        if (!r.ok) return r;
    }
    return fs.CopyAttributes(from, to);
}

}  // namespace

bool ValidFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int DeletionRefusal(const std::string& folder) {
    const std::string up = posix::ParentOf(posix::TrimTrailingSlashes(folder));
    if (!up.empty() && ::faccessat(AT_FDCWD, up.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    return ENOTEMPTY;
}

bool InsideFolder(std::string_view path, std::string_view folder) {
    if (folder == "/") return path.starts_with('/');
    return path == folder ||
           (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

bool ProtectedFolder(const std::string& real, const std::vector<std::string>& keep,
                     const std::string& mountinfo) {
    std::vector<std::string> held = keep;
    held.push_back("/");
    for (const MountEntry& m : ReadMounts(mountinfo))
        held.push_back(m.mountPoint);
    for (const std::string& h : held)
        if (!h.empty() && InsideFolder(posix::TrimTrailingSlashes(h), real)) return true;
    return OnOtherDevice(real);
}

OpResult RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return OpResult::Success();
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return OpResult::Failure("rename", err);
    // A file system that does not know the flag: look first, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return OpResult::Failure("rename", EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) return OpResult::Failure("rename", errno);
    return OpResult::Success();
}

OpResult MoveFolder(FileSystem& fs, const std::string& from, const std::string& to) {
    const OpResult r = RenameNoReplace(from, to);
    return r.ok || r.error != EXDEV ? r : MoveAcross(fs, from, to);
}

OpResult MoveAcross(FileSystem& fs, const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return OpResult::Failure("copy", EEXIST);
    // Both trees are walked through descriptors: a folder swapped for a symlink meanwhile
    // neither brings in nor receives anything from elsewhere.
    const auto heldFrom = TreeAnchor::Hold(posix::ParentOf(from));
    const auto heldTo = TreeAnchor::Hold(posix::ParentOf(to));
    OpResult r = CopyTree(fs, from, to);
    if (!r.ok) {
        fs.DeleteTree(to);
        r.operation = "copy";
        return r;
    }
    if (fs.DeleteTree(from)) return OpResult::Success();
    // What is left of the source says why it could not go.
    const int err = ::rmdir(from.c_str()) == 0 ? 0 : errno;
    return err ? OpResult::Failure("delete", err) : OpResult::Success();
}

}  // namespace zd

// The engine's window onto the file system. Everything the engine does to files goes through
// the FileSystem its App was given (platform/ has the real one), so that the dry run and the
// tests can hand over another (read-only, fault-injecting).
// Paths are the bytes the file system gave, with '/' separators; nothing is converted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/fs_traits.h"
#include "core/hard_links.h"

namespace zd {

enum class EntryKind : std::uint8_t { File, Folder, Symlink, Other };

// What one lstat tells. Symlinks are described themselves, never their targets.
struct FileInfo {
    EntryKind kind = EntryKind::Other;
    std::int64_t size = 0;   // bytes of a file; length of the target text of a symlink; else 0
    std::int64_t mtime = 0;  // last-write time, Unix seconds
    std::uint64_t dev = 0;   // the device of the file system that holds it

    // The time as entries compare it (the two-second grid).
    std::int64_t MtimeKey() const { return DosGridKey(mtime); }
};

struct DirEntry : FileInfo {
    std::string name;
    bool hidden = false;  // the name begins with '.'
};

// The entries of one folder, "." and ".." left out, in the order the file system gives them.
struct DirListing {
    std::vector<DirEntry> entries;
    int error = 0;  // errno when the folder could not be read; entries are then empty

    bool ok() const { return error == 0; }
};

// The outcome of an operation that can fail.
struct OpResult {
    bool ok = true;
    bool cancelled = false;
    int error = 0;          // errno (ECANCELED when cancelled)
    std::string text;       // readable reason: strerror, or the trash's own message
    std::string operation;  // the step that failed: "open", "copy", "rename", "trash", ...

    static OpResult Success() { return {}; }
    static OpResult Failure(std::string_view operation, int error);
    static OpResult Failure(std::string_view operation, int error, std::string text);
    static OpResult Cancelled();
};

struct CopyOptions {
    // Asked between chunks of a large file; true stops the copy.
    std::function<bool()> cancel;
    // Told the bytes copied so far after every chunk.
    std::function<void(std::int64_t)> progress;
    // The run's copies of files with several names: a file whose other name was copied already
    // becomes a link to that copy, and a copy of such a file is noted here. None: every file
    // is copied on its own.
    HardLinks* links = nullptr;
    // False where the copy's file system keeps no permission bits (FAT, exFAT, NTFS, many FUSE
    // and SMB mounts): a copy is given none, since a chmod there changes nothing and costs a
    // round trip to the driver for every file.
    bool setModes = true;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual DirListing ListFolder(const std::string& folder) = 0;
    // Nothing when the path does not exist or cannot be examined.
    virtual std::optional<FileInfo> Stat(const std::string& path) = 0;

    // Copies a file, or a symlink as a symlink, replacing the target at once at the end. A copy
    // that fails or is cancelled leaves the old target as it was and no temporary file behind.
    virtual OpResult CopyFile(const std::string& source, const std::string& target,
                              const CopyOptions& options) = 0;
    // Removes a file or a symlink (never what it points to).
    virtual OpResult DeleteFile(const std::string& path) = 0;
    // Removes a folder with all it holds, never following symlinks and never entering another
    // mounted file system. True when the path no longer exists afterwards.
    virtual bool DeleteTree(const std::string& path) = 0;
    // Creates the folder and every missing parent.
    virtual OpResult CreateFolders(const std::string& path) = 0;
    // Gives `to` the permission bits of `from` and, between two folders, its last-write time;
    // symlinks on either side are left alone.
    virtual OpResult CopyAttributes(const std::string& from, const std::string& to) = 0;
    // Moves the item to the trash of its volume. Where the volume has none, the item stays
    // and the result says so (error ENOTSUP).
    virtual OpResult MoveToTrash(const std::string& path) = 0;
    // Bytes available to the user on the volume of the path or of its nearest existing
    // parent; -1 when that cannot be found out (e.g. a relative or empty path).
    virtual std::int64_t FreeSpace(const std::string& path) = 0;
    // Mount point of the volume that holds the path (or its nearest existing parent); empty
    // when unknown.
    virtual std::string MountPointOf(const std::string& path) = 0;
    // Deletes the temporary files a killed copy left in one folder; returns how many.
    virtual int RemoveStaleTemps(const std::string& folder) = 0;
    // What the file system of an existing folder keeps. With mayWrite, found out by trying
    // (temporary entries made and removed in the folder); otherwise from its type alone. The
    // base knows nothing and answers that everything is kept.
    virtual FsTraits Traits(const std::string& /*folder*/, bool /*mayWrite*/) { return {}; }

    bool Exists(const std::string& path) { return Stat(path).has_value(); }
    bool IsFolder(const std::string& path) {
        const auto info = Stat(path);
        return info && info->kind == EntryKind::Folder;
    }
};

}  // namespace zd

// The real file system, through POSIX calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/filesystem.h"

namespace zd {

class LinuxFileSystem : public FileSystem {
  public:
    DirListing ListFolder(const std::string& folder) override;
    std::optional<FileInfo> Stat(const std::string& path) override;
    OpResult CopyFile(const std::string& source, const std::string& target,
                      const CopyOptions& options) override;
    OpResult DeleteFile(const std::string& path) override;
    bool DeleteTree(const std::string& path) override;
    OpResult CreateFolders(const std::string& path) override;
    OpResult CopyAttributes(const std::string& from, const std::string& to) override;
    OpResult MoveToTrash(const std::string& path) override;
    std::int64_t FreeSpace(const std::string& path) override;
    std::string MountPointOf(const std::string& path) override;
    int RemoveStaleTemps(const std::string& folder) override;
    FsTraits Traits(const std::string& folder, bool mayWrite) override;  // fs_traits.cpp

  protected:
    // Points where a fault-injecting subclass can make an operation fail. Each returns 0 to go
    // on or the errno to fail with, exactly as if the system had answered it.

    // After a chunk of a copy has landed in the temporary file (for a symlink: after the
    // temporary link was made).
    virtual int OnCopyChunk(const std::string& target, std::int64_t bytesSoFar);
    // Just before the temporary file is renamed over the target, and before each retry of
    // that rename (an EINTR or EAGAIN answered here is retried as the rename's would be).
    virtual int OnCopyRename(const std::string& target);
    // Before an entry of that name is removed: by DeleteFile, anywhere inside DeleteTree,
    // or by MoveToTrash.
    virtual int OnRemove(std::string_view name);

  private:
    // One attempt of CopyFile.
    OpResult CopyOnce(const std::string& source, const std::string& target,
                      const CopyOptions& options);
    OpResult CopyRegular(int sourceFd, const std::string& target, const CopyOptions& options);
    OpResult CopySymlink(const std::string& source, const std::string& target);
    // Makes target another name of the run's copy of the same source file; nothing when that
    // copy is not there as it was made, or no link can be made (the file is then copied).
    std::optional<OpResult> LinkToCopy(const HardLinks::Copy& copy, const std::string& target);
    // Renames the temporary over the target; tempPath is emptied once it is gone.
    OpResult CommitTemp(std::string& tempPath, const std::string& target);
};

}  // namespace zd

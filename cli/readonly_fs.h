// The file system as a dry run sees it: everything is read from the real one, and every
// change is answered with success without being made.
#pragma once

#include "core/filesystem.h"

namespace zd::cli {

class ReadOnlyFs final : public FileSystem {
  public:
    explicit ReadOnlyFs(FileSystem& real) : real_(real) {}

    DirListing ListFolder(const std::string& folder) override { return real_.ListFolder(folder); }
    std::optional<FileInfo> Stat(const std::string& path) override { return real_.Stat(path); }
    std::int64_t FreeSpace(const std::string& path) override { return real_.FreeSpace(path); }
    std::string MountPointOf(const std::string& path) override { return real_.MountPointOf(path); }
    // Found out from the file system's type: a dry run writes no probe.
    FsTraits Traits(const std::string& folder, bool) override {
        return real_.Traits(folder, false);
    }

    OpResult CopyFile(const std::string&, const std::string&, const CopyOptions&) override {
        return OpResult::Success();
    }
    OpResult DeleteFile(const std::string&) override { return OpResult::Success(); }
    bool DeleteTree(const std::string&) override { return true; }
    OpResult CreateFolders(const std::string&) override { return OpResult::Success(); }
    OpResult CopyAttributes(const std::string&, const std::string&) override {
        return OpResult::Success();
    }
    OpResult MoveToTrash(const std::string&) override { return OpResult::Success(); }
    OpResult MoveAside(const std::string&, const std::string&) override {
        return OpResult::Success();
    }
    int RemoveStaleTemps(const std::string&) override { return 0; }

  private:
    FileSystem& real_;
};

}  // namespace zd::cli

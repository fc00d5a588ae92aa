// What keeps a run inside its destination copy: the task's own folders resolved through their
// symlinks, a check that nothing below them is reached through one, read-only folders opened
// up for the owner while a run changes them, and one run at a time per copy.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zd {

// The path with every symlink resolved, when it names a folder.
std::optional<std::string> RealFolder(const std::string& path);

// 0 when the folder is reached from "/" without passing a symlink (the folder itself
// included); otherwise the errno: ELOOP for a symlink on the way, or why it cannot be reached.
int SymlinkOnTheWay(const std::string& folder);

// Gives a folder its owner's write and search bits back while the object lives, then puts its
// mode back. Nothing happens to a folder that has them or that is not a folder.
class OwnerWritable {
  public:
    OwnerWritable() = default;
    ~OwnerWritable();
    OwnerWritable(const OwnerWritable&) = delete;
    OwnerWritable& operator=(const OwnerWritable&) = delete;

    // Opens up the folder (once; later calls do nothing).
    void Open(const std::string& folder);

  private:
    std::string folder_;
    unsigned mode_ = 0;
    bool changed_ = false;
};

// An advisory lock (flock) on a folder, held across threads and processes while it lives.
class FolderLock {
  public:
    // made: the folder was created to be locked; unless Keep() is called it is removed again
    // at the release when it is still empty.
    FolderLock(int fd, std::string folder, bool made);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    void Keep() { made_ = false; }

  private:
    int fd_;
    std::string folder_;
    bool made_;
};

// Locks the folder. Null when another holder has the lock; a lock that holds nothing when the
// folder cannot be opened (nothing to guard there).
std::shared_ptr<FolderLock> LockFolder(const std::string& folder, bool made);

}  // namespace zd

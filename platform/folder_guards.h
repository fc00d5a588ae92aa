// What keeps a run inside its destination copy: the task's own folders resolved through their
// symlinks, a check that nothing below them is reached through one, read-only folders opened
// up for the owner while a run changes them, and one run at a time per copy.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/posix_util.h"

namespace zd {

// The path with every symlink resolved, when it names a folder.
std::optional<std::string> RealFolder(const std::string& path);

// Gives a folder its owner's write and search bits back while the object lives, then puts its
// mode back, both through one descriptor of the folder: a folder swapped meanwhile is not the
// one that gets the mode.
class OwnerWritable {
  public:
    OwnerWritable() = default;
    ~OwnerWritable();
    OwnerWritable(const OwnerWritable&) = delete;
    OwnerWritable& operator=(const OwnerWritable&) = delete;

    // Opens the folder, never through a symlink (its own name is not followed, nor anything
    // below a held folder), and opens it up when it lacks the bits. 0, or the errno when it is
    // not a folder that can be reached so (ENOTDIR for a symlink). Once: later calls return the
    // first answer.
    int Open(const std::string& folder);

  private:
    posix::UniqueFd fd_;  // held only while the mode is to be put back
    unsigned mode_ = 0;
    int error_ = -1;  // -1 before the first Open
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

// Folders held open while something works below them. A run holds its source and the folder it
// writes into; a folder command holds the folder it changes. Every path below a held folder that
// the Linux file system layer is given is then reached from the held descriptor, one folder at a
// time and never through a symlink (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or
// openat with O_NOFOLLOW per folder where the kernel lacks it). Another user who swaps a folder
// below it for a symlink to somewhere else therefore makes that entry fail; no read or write can
// be sent outside the held folder. The held folder itself is found as its path says, symlinks
// followed: that is where the user pointed the task.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/posix_util.h"

namespace zd {

class TreeAnchor : public std::enable_shared_from_this<TreeAnchor> {
  public:
    // Holds the folder until the last owner lets go; null when it cannot be opened.
    static std::shared_ptr<TreeAnchor> Hold(const std::string& folder);
    // The same, only when the path leads to the folder without a symlink anywhere on the way
    // (for a folder the program made below a real path, which another user may have swapped).
    static std::shared_ptr<TreeAnchor> HoldReal(const std::string& folder);
    // The held folder that covers path most closely (path itself or a folder above it); null
    // when none does.
    static std::shared_ptr<TreeAnchor> Covering(std::string_view path);

    ~TreeAnchor();
    TreeAnchor(const TreeAnchor&) = delete;
    TreeAnchor& operator=(const TreeAnchor&) = delete;

    // The path it was held under, without a trailing '/'.
    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // A descriptor (O_PATH) of the folder rel below the held one ("a/b", no leading or trailing
    // '/'), reached without following a symlink; empty with the errno in err when it cannot be:
    // ELOOP or ENOTDIR for a symlink on the way. The calling thread's last folder is reused, so
    // a walk through one folder opens it once.
    std::shared_ptr<const posix::UniqueFd> Folder(std::string_view rel, int& err);
    // Drops the calling thread's remembered folder (after it removed or renamed a folder).
    void Forget();

  private:
    TreeAnchor(std::string path, posix::UniqueFd fd);

    // One thread's last folder.
    struct Remembered {
        std::thread::id thread;
        std::string rel;
        std::shared_ptr<const posix::UniqueFd> fd;
    };

    const std::string path_;
    const posix::UniqueFd fd_;
    std::mutex rememberedMutex_;
    std::vector<Remembered> remembered_;
};

// Opens what rel names below the folder dirFd (openat's flags), nothing on the way and not rel
// itself followed through a symlink, and never out of the folder; empty with the errno in err.
posix::UniqueFd OpenBeneath(int dirFd, std::string_view rel, int flags, int& err);

}  // namespace zd

// A path as a folder descriptor and a name in it, for the *at calls.
//
// Below a held folder (tree_anchor.h) the folder is opened from the held descriptor without
// following any symlink, and the path of the held folder itself becomes its descriptor and ".".
// Elsewhere a path short enough for the kernel stays whole beside AT_FDCWD, and a longer one (a
// deep tree's) has its folders opened one by one, as the kernel would follow them.
#pragma once

#include <memory>
#include <string>

#include "platform/posix_util.h"

namespace zd {

class TreeAnchor;

namespace posix {

class AtPath {
  public:
    explicit AtPath(const std::string& path);
    ~AtPath();
    AtPath(const AtPath&) = delete;
    AtPath& operator=(const AtPath&) = delete;

    // The folder to pass; -1 (EBADF for the call) when the folder could not be reached.
    int dir() const { return dir_; }
    const char* name() const { return name_.c_str(); }
    // Whether the path lies below (or is) a held folder: nothing on the way is then followed.
    bool Held() const { return anchor_ != nullptr; }
    // Whether the folder could not be reached (every call on it then fails).
    bool Unreached() const { return error_ != 0; }
    // Why the folder could not be reached, or else errno: what a failed call should report.
    int Errno() const { return error_ ? error_ : errno; }
    // To be called after a folder was removed or renamed through this path: folders the thread
    // remembers below the held one may be gone.
    void ForgetFolders() const;

  private:
    std::shared_ptr<TreeAnchor> anchor_;
    std::shared_ptr<const UniqueFd> held_;  // the folder opened below the anchor
    UniqueFd own_;                          // the folder opened for a long path elsewhere
    std::string name_;
    int dir_ = AT_FDCWD;
    int error_ = 0;
};

// Opens the path with openat's flags in one call. Below a held folder nothing on the way, nor
// the path's own last component, is followed through a symlink. -1 with errno when it cannot be.
int OpenAt(const std::string& path, int flags);

}  // namespace posix
}  // namespace zd

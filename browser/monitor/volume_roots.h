// The top level of the folder panes: the home folder, "/", and every mounted volume a user
// would see in the file manager.
#pragma once

#include <string>
#include <vector>

namespace zd {

struct PaneRoot {
    enum class Kind { Home, System, Volume, Removable };
    std::string path;     // absolute, no trailing "/" ("/" itself for the root)
    std::string caption;  // the folder's name; "/" for the root
    Kind kind = Kind::Volume;
    bool operator==(const PaneRoot&) const = default;
};

// Where the lists come from; tests put files of their own in place.
struct RootSources {
    std::string mountinfo = "/proc/self/mountinfo";
    std::string fstab = "/etc/fstab";
    std::string home;  // $HOME
    std::string user;  // the login name
    // The sources of this process: $HOME and the effective user's name.
    static RootSources System();
};

std::vector<PaneRoot> ListRoots(const RootSources& sources);

}  // namespace zd

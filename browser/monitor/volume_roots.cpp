/*
 * Builds the list of places a file pane can start from: the home folder, the system root, then the
 * mounted volumes worth showing. ListRoots reads the mount table in order and judges each mount by
 * its place, its file system type and the marks that fstab gives it. RootSources supplies the home
 * path, the user name and the files to read, so the result depends on these inputs and on how the
 * home path resolves.
 */
#include "browser/monitor/volume_roots.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "platform/mounts.h"

namespace zd {
namespace {

// Types left out even when they are mounted in a shown place or marked to be shown.
constexpr std::array<std::string_view, 21> kPseudo = {
    "proc",    "sysfs",   "cgroup",      "cgroup2",  "devtmpfs",   "devpts",    "securityfs",
    "debugfs", "tracefs", "pstore",      "bpf",      "mqueue",     "hugetlbfs", "configfs",
    "fusectl", "autofs",  "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",      "squashfs"};

// Strictly below: "/media/annex" is not under "/media/ann", because the character after the prefix
// is "e" and not a slash.
bool Under(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() + 1 && path.starts_with(folder) &&
           path[folder.size()] == '/';
}

bool DirectlyUnder(std::string_view path, std::string_view folder) {
    return Under(path, folder) && path.find('/', folder.size() + 1) == std::string_view::npos;
}

bool HasDotComponent(std::string_view path) {
    return path.find("/.") != std::string_view::npos;
}

// Mount point -> what /etc/fstab says about showing it: +1 x-gvfs-show, -1 x-gvfs-hide.
std::map<std::string, int> GvfsMarks(const std::string& fstab) {
    std::map<std::string, int> marks;
    std::ifstream in(fstab);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string spec, point, type, options;
        // Lines with fewer than four fields are skipped along with comments.
        if (!(fields >> spec >> point >> type >> options) || spec.starts_with('#')) continue;
        std::istringstream list(options);
        for (std::string option; std::getline(list, option, ',');) {
            // fstab writes a space in a path as \040, so the point is unescaped before it becomes
            // a key. If both options appear, the later one wins.
            if (option == "x-gvfs-show") marks[UnescapeOctal(point)] = 1;
            if (option == "x-gvfs-hide") marks[UnescapeOctal(point)] = -1;
        }
    }
    return marks;
}

std::string LastName(const std::string& path) {
    if (path == "/") return path;
    return path.substr(path.rfind('/') + 1);
}

std::string RealPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free. A path that
    // cannot be resolved gives an empty string, and ListRoots then lists no home.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

RootSources RootSources::System() {
    RootSources s;
    if (const char* home = std::getenv("HOME")) s.home = home;
    if (const passwd* pw = ::getpwuid(::geteuid())) s.user = pw->pw_name;
    return s;
}

std::vector<PaneRoot> ListRoots(const RootSources& sources) {
    std::vector<PaneRoot> roots;
    // Resolved through symlinks so that it compares equal to a mount point when home is a mount of
    // its own, which would otherwise be listed twice.
    const std::string home = sources.home.empty() ? std::string() : RealPath(sources.home);
    if (!home.empty() && home != "/") roots.push_back({home, LastName(home), PaneRoot::Kind::Home});
    roots.push_back({"/", "/", PaneRoot::Kind::System});

    const auto marks = GvfsMarks(sources.fstab);
    const std::string media = "/media/" + sources.user, runMedia = "/run/media/" + sources.user;
    // A later mount on the same point covers the earlier one.
    std::vector<MountEntry> mounts = ReadMounts(sources.mountinfo);
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const MountEntry& m = mounts[i];
        const bool covered =
            std::any_of(mounts.begin() + static_cast<std::ptrdiff_t>(i) + 1, mounts.end(),
                        [&](const MountEntry& later) { return later.mountPoint == m.mountPoint; });
        const auto mark = marks.find(m.mountPoint);
        const int gvfs = mark == marks.end() ? 0 : mark->second;
        // /media/X itself is where older set-ups and hand-made mounts put a volume.
        const bool directlyInMedia = DirectlyUnder(m.mountPoint, "/media") && m.mountPoint != media;
        const bool removable =
            Under(m.mountPoint, media) || Under(m.mountPoint, runMedia) || directlyInMedia;
        // A show mark brings in a mount from elsewhere, such as "/data", but does not lift the
        // tests for covered, pseudo or dotted paths below.
        const bool shown =
            gvfs > 0 || removable || m.mountPoint == "/mnt" || Under(m.mountPoint, "/mnt");
        const bool pseudo =
            std::find(kPseudo.begin(), kPseudo.end(), m.fsType) != kPseudo.end() ||
            (m.fsType == "tmpfs" && (m.mountPoint == "/run" || Under(m.mountPoint, "/run"))) ||
            Under(m.mountPoint, "/snap");
        if (covered || !shown || gvfs < 0 || pseudo || HasDotComponent(m.mountPoint) ||
            m.mountPoint == home || m.mountPoint == "/")
            continue;
        if (std::any_of(roots.begin(), roots.end(),
                        [&](const PaneRoot& r) { return r.path == m.mountPoint; }))
            continue;
        roots.push_back({m.mountPoint, LastName(m.mountPoint),
                         removable ? PaneRoot::Kind::Removable : PaneRoot::Kind::Volume});
    }
    return roots;
}

}  // namespace zd

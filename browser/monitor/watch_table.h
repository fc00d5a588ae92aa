// Which watched folders stand behind each inotify watch. One watch can serve several folders
// (the same folder reached by two paths, a subtree's subfolder registered on its own), so a
// watch is removed only with its last user, and masks are only ever added to.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zd {

struct WatchUser {
    std::uint64_t record;  // the watched folder's record
    std::string rel;       // the subfolder below it, "" for the folder itself
    bool operator==(const WatchUser&) const = default;
};

class WatchTable {
  public:
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    WatchTable(int fd, AddWatch addWatch) : fd_(fd), addWatch_(std::move(addWatch)) {}

    // Watches `path` for `user`; the watch descriptor, or -1 with errno set.
    int Add(const std::string& path, std::uint32_t mask, const WatchUser& user);
    // Drops one user of the watch; the last one takes the watch away.
    void Release(int wd, const WatchUser& user);
    std::vector<WatchUser> Users(int wd) const;

  private:
    int fd_;
    AddWatch addWatch_;
    std::map<int, std::vector<WatchUser>> users_;
};

}  // namespace zd

/*
 * Keeps, for each inotify watch descriptor, the list of users that share it. Add creates or widens
 * a watch and notes the user; Release drops the user and removes the watch once its list is empty.
 */
#include "browser/monitor/watch_table.h"

#include <sys/inotify.h>

#include <algorithm>

namespace zd {

int WatchTable::Add(const std::string& path, std::uint32_t mask, const WatchUser& user) {
    // Without IN_MASK_ADD, a second Add for the same folder would replace the first user's event
    // mask.
    const int wd = addWatch_(fd_, path.c_str(), mask | IN_MASK_ADD);
    if (wd < 0) return -1;
    auto& users = users_[wd];
    if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
    return wd;
}

void WatchTable::Release(int wd, const WatchUser& user) {
    const auto it = users_.find(wd);
    if (it == users_.end()) return;
    std::erase(it->second, user);
    if (!it->second.empty()) return;
    users_.erase(it);
    ::inotify_rm_watch(fd_, wd);  // fails harmlessly when the kernel ended the watch already
}

std::vector<WatchUser> WatchTable::Users(int wd) const {
    const auto it = users_.find(wd);
    return it == users_.end() ? std::vector<WatchUser>{} : it->second;
}

}  // namespace zd

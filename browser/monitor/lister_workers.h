// The disk side of FolderLister: worker threads that list, read and probe folders, and the
// change monitor that watches what is open. Results reach the lister on the owner's thread
// through the post function; once the workers object is gone nothing more is posted, and
// results already posted are dropped. A worker stuck on a dead mount keeps only its own state
// alive and is left behind when the lister goes.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser/monitor/folder_lister.h"

namespace zd {

class FolderLister::Workers {
  public:
    // Called on the owner's thread.
    struct Results {
        std::function<void(const std::string& folder, ListedPart)> part;
        // The entry read at `at` by the workers' clock; none when it is not a folder (any
        // more).
        std::function<void(const std::string& folder, const std::string& name,
                           std::optional<ListedEntry>, std::uint64_t at)>
            entry;
        std::function<void(const std::string& folder, std::vector<ListedEntry>)> probed;
        std::function<void(const std::string& path, TFileChangeType)> changed;
    };

    Workers(TFileSystemMonitor::Post post, NameOrder order, Results results);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // An open folder is watched, and so are its entries (up to a limit); closing one ends the
    // watches it holds and the work queued for it.
    void SetOpen(const std::string& folder, bool open);
    void SetMountPoints(std::set<std::string> mountPoints);
    // Lists the folder in sorted parts, then probes its entries; returns when it was asked for,
    // by the workers' clock. A folder is listed by one worker at a time: a listing asked for
    // while another runs starts when that one ends.
    std::uint64_t List(const std::string& folder);
    // Runs fn on the owner's thread, in a later event-loop turn, unless the workers are gone.
    void Later(std::function<void()> fn);
    // Reads one entry of the folder and probes it.
    void Entry(const std::string& folder, const std::string& name);
    // Ends the watch of an entry that left the folder.
    void Unwatch(const std::string& folder, const std::string& path);

    struct State;

  private:
    std::shared_ptr<int> alive_;  // results posted before the workers went find it gone
    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

}  // namespace zd

// The entries of a folder as the folder lister and the monitor see them. A folder is a real
// folder or a symlink to one (marked as a link); no automount is ever triggered.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zd {

// Calls fn(name, isFolder) for every entry but "." and "..", in the order the file system
// lists them, until fn returns false. A symlink is never a folder here. False when the folder
// cannot be read.
bool ForEachEntry(const std::string& path,
                  const std::function<bool(const char* name, bool isFolder)>& fn);

// What a folder holds below it, as far as an expand button is concerned.
enum class Subfolders {
    Unknown,     // not looked at yet, or never looked at (a mount point)
    None,        // no folder in it
    HiddenOnly,  // only folders with dot names
    Shown,       // at least one folder without a dot name
};

// One folder inside a listed folder.
struct ListedEntry {
    std::string name;   // the bytes the file system gave
    std::string key{};  // the name's sort key, set by the folder lister (see NameOrder)
    bool link = false;  // a symlink to a folder
    Subfolders subfolders = Subfolders::Unknown;
    int error = 0;  // errno when the folder cannot be opened (0: it can)
    bool operator==(const ListedEntry&) const = default;

    // Whether an expand button belongs to it under the hidden rule.
    bool MayExpand(bool showHidden) const {
        return subfolders == Subfolders::Unknown || subfolders == Subfolders::Shown ||
               (showHidden && subfolders == Subfolders::HiddenOnly);
    }
};

// The folders and folder links of `path`, every name, in listing order, without their
// subfolder state; errno when the folder cannot be read. Stops early, with what it has, once
// `stop` is set. `read`, when given, is called after each entry added to `out` and may take
// entries out of it (a listing sent on in parts).
int ReadFolder(const std::string& path, std::vector<ListedEntry>& out,
               const std::atomic<bool>& stop, const std::function<void()>& read = {});
// How many subfolders the folder's link count says it holds (each one's ".." links to it); 0
// where the file system does not count them so. A hint for room to keep them in.
std::size_t SubfolderCount(const std::string& path);
// What lies below the folder `path` and whether it opens (sets subfolders and error).
void Probe(const std::string& path, ListedEntry& entry);
// The entry `name` of the folder `path` when it is a folder or a link to one (not probed); with
// an empty `path`, `name` is a full path.
std::optional<ListedEntry> ReadEntry(const std::string& path, const std::string& name);

}  // namespace zd

// The entries of a folder as the folder panes and the monitor's subtree watch see them: a
// folder is a real folder (a symlink to one is not), and no automount is ever triggered.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zd {

// Calls fn(name, isFolder) for every entry but "." and "..", in the order the file system
// lists them, until fn returns false. False when the folder cannot be read.
bool ForEachEntry(const std::string& path,
                  const std::function<bool(const char* name, bool isFolder)>& fn);

struct FolderListing {
    bool readable = false;
    // Some entry passes the hidden rule ("." and ".." count, as dot names).
    bool anyShown = false;
    std::vector<std::string> folders;  // in listing order
};

// The folders of `path`; dot names only when `withHidden`.
FolderListing ListFolders(const std::string& path, bool withHidden);
// Whether `path` holds at least one folder, hidden ones included; stops at the first. False
// when it cannot be read.
bool HasSubfolder(const std::string& path);

}  // namespace zd

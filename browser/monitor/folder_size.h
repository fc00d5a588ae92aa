// How many bytes a folder's files take, measured on a worker thread for the panes' "count"
// command: files of every kind by their sizes, hidden folders not entered (as a run measures),
// and nothing on another file system (a root such as "/" holds /proc and the other volumes).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace zd {

struct FolderSizeProgress {
    std::atomic<std::int64_t> bytes{0};  // counted so far
    std::atomic<bool> stop{false};       // set to end the walk early
};

// Adds the sizes below `folder` (followed if it is a symlink) to progress.bytes; stops early
// once progress.stop is set. A folder that cannot be read counts as empty.
void MeasureFolder(const std::string& folder, FolderSizeProgress& progress);

}  // namespace zd

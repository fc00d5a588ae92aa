/*
 * Walks a source tree with an explicit stack of folders and sorts each mirrored entry into
 * excluded or listed, entering only listed folders.
 */
#include "sync/exclusion_count.h"

#include <vector>

#include "core/formatting.h"
#include "sync/scan.h"

namespace zd {

std::optional<ExclusionCount> CountExclusions(FileSystem& fs, const Options& options,
                                              const std::string& source, const ExcludeRules& rules,
                                              std::stop_token stop) {
    ExclusionCount count;
    const ScanFilter filter{&rules, source};
    std::vector<std::string> folders{source};
    while (!folders.empty()) {
        // Looked at once per folder, so a folder already being listed is finished before the walk
        // gives up.
        if (stop.stop_requested()) return std::nullopt;
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        for (const DirEntry& e : fs.ListFolder(folder).entries) {
            if (!Mirrored(options, e)) continue;
            const bool isFolder = e.kind == EntryKind::Folder;
            if (filter.Excludes(folder, e.name, isFolder)) {
                // An excluded folder holding 1000 files adds 1 here, as it is never pushed.
                ++count.excluded;
                continue;
            }
            ++count.listed;
            if (isFolder) folders.push_back(DobavSlash(folder) + e.name);
        }
    }
    return count;
}

}  // namespace zd

/*
 * Lists the kept runs of a task's versions folder on stdout, as text or as JSON. PrintVersions
 * finds the folder, then formats each run with VersionsText or VersionsJson and adds the newline
 * that both leave out.
 */
#include "cli/versions_print.h"

#include <cstdio>
#include <iostream>

#include "cli/json_text.h"
#include "sync/taskrun.h"

namespace zd::cli {

std::string VersionsText(const KeptRun& run) {
    std::string out = run.name + "  " + std::to_string(run.files.size()) + " files  " +
                      std::to_string(run.bytes) + " bytes";
    for (const KeptFile& f : run.files) {
        // Holds a 64-bit value whole: at most 20 characters with the sign, plus the NUL.
        char size[24];
        std::snprintf(size, sizeof size, "%14lld", static_cast<long long>(f.size));
        out += "\n  " + std::string(size) + " " + f.path;
    }
    return out;
}

std::string VersionsJson(const KeptRun& run) {
    std::string out = "{\"run\":" + JsonString(run.name) + ",\"files\":[";
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        // The comma leads each entry but the first, so an empty list stays "[]".
        out += (i ? ",{\"path\":" : "{\"path\":") + JsonString(run.files[i].path) +
               ",\"size\":" + std::to_string(run.files[i].size) + "}";
    }
    return out + "],\"bytes\":" + std::to_string(run.bytes) + "}";
}

void PrintVersions(App& app, const TaskSettings& task, bool json) {
    const auto folder = VersionsFolder(task, RealnyePuti(task), app.Opt().CopyOnlyFiles);
    if (!folder) return;
    // With json, each run is an object on its own line, not an element of one array.
    for (const KeptRun& run : ListVersions(app, *folder))
        std::cout << (json ? VersionsJson(run) : VersionsText(run)) << '\n';
    std::cout << std::flush;
}

}  // namespace zd::cli

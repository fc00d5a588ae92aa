// zelvo-sync --versions: what the versions folder of a task's copy keeps.
#pragma once

#include <string>

#include "core/app.h"
#include "sync/versions.h"

namespace zd::cli {

// "yyyy-mm-dd_hh-nn-ss  N files  B bytes", then one indented line per file (size, path).
std::string VersionsText(const KeptRun& run);
// {"run","files":[{"path","size"}],"bytes"}
std::string VersionsJson(const KeptRun& run);

// Prints what the versions folder of the task keeps, oldest run first; nothing when it keeps
// none.
void PrintVersions(App& app, const TaskSettings& task, bool json);

}  // namespace zd::cli

// zelvo-sync --list: the configured tasks of a data file, one per line.
#pragma once

#include <string>
#include <vector>

#include "core/app.h"

namespace zd::cli {

// Task n (1-based) of app.LisZadan as a line of text or a JSON object.
std::string TaskListLine(const App& app, std::size_t n);
std::string TaskListJson(const App& app, std::size_t n);
// A line for each pair of tasks whose copies nest (their runs undo each other), naming them.
std::vector<std::string> NestingNotices(const App& app);

}  // namespace zd::cli

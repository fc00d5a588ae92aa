// zelvo-sync --list: the configured tasks of a data file, one per line.
#pragma once

#include <string>

#include "core/app.h"

namespace zd::cli {

// Task n (1-based) of app.LisZadan as a line of text or a JSON object.
std::string TaskListLine(const App& app, std::size_t n);
std::string TaskListJson(const App& app, std::size_t n);

}  // namespace zd::cli

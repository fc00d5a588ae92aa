// Reading a data file named on the command line (any name, any folder).
#pragma once

#include <string>

#include "core/app.h"

namespace zd::cli {

// Loads the options and tasks of the data file at path into app; false with a reason in
// error when the file cannot be read, is damaged, or is of another version.
bool LoadDataFile(App& app, const std::string& path, std::string& error);

}  // namespace zd::cli

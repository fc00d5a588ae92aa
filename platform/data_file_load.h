// Reading a data file at any path: one named on the command line, or one that another program
// saved while this one had it open.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

// Loads the options and tasks of the data file at path into app; false with a reason in
// error when the file cannot be read, is damaged, or is of another version.
bool LoadDataFile(App& app, const std::string& path, std::string& error);

}  // namespace zd

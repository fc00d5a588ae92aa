// Reading the program a desktop entry starts, to tell whether a start-up entry belongs to the
// installation being removed.
#pragma once

#include <string>

namespace zd::uninstall {

// The first argument of the Exec key of a desktop entry's text, with the string escapes of the
// value and the quoting of the command line undone; empty when there is no Exec key.
std::string ExecProgram(const std::string& entryText);

// True when path names something inside folder (not the folder itself).
bool IsInside(const std::string& path, const std::string& folder);

}  // namespace zd::uninstall

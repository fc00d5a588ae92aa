// The program folder: where the data file and language files live.
#pragma once

#include <string>

namespace zd {

// The folder of the running executable (no trailing slash).
std::string ExecutableDir();
// exeDir when it is writable; otherwise $XDG_CONFIG_HOME/ZelvoDumaris (by default
// ~/.config/ZelvoDumaris), created when needed.
std::string ResolveProgDir(const std::string& exeDir);

}  // namespace zd

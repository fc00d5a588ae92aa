// The program folder: where the data file and language files live.
#pragma once

#include <string>

namespace zd {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (no trailing slash).
std::string ConfigHome();
// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state (no trailing slash): what
// the program remembers between runs that is neither a setting nor a document.
std::string StateHome();
// The folder of the running executable (no trailing slash).
std::string ExecutableDir();
// exeDir when it is writable; otherwise ConfigHome()/ZelvoDumaris, created when needed.
std::string ResolveProgDir(const std::string& exeDir);

}  // namespace zd

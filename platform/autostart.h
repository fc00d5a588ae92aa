// The autostart entry: a desktop entry in the user's autostart folder that starts the program
// at login while AutoZagr is set.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

inline constexpr const char* kAutostartName = "Zelvo Dumaris.desktop";

// $XDG_CONFIG_HOME/autostart/, by default ~/.config/autostart/ (with a trailing slash).
std::string AutostartDir();

// The executable path as one argument of a desktop entry's Exec key: quoted, with the quoting
// and string escapes of freedesktop.org desktop entries and "%" doubled.
std::string DesktopExecArg(const std::string& exePath);

// The entry's text for the program at exePath, working in progDir.
std::string AutostartEntry(const std::string& exePath, const std::string& progDir);

// ObnovitAvtozagruzku: writes the entry while AutoZagr is set, deletes it otherwise. Failures
// are ignored.
void ObnovitAvtozagruzku(const App& app, const std::string& exePath);

}  // namespace zd

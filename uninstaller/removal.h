// The removal itself, in the order of the uninstall sequence, each step best effort.
#pragma once

#include <string>

#include "uninstaller/manifest.h"

namespace zd::uninstall {

// The names of the menu entries, of the desktop shortcut and of the start-up entry.
inline constexpr const char* kProgramEntry = "Zelvo Dumaris.desktop";
inline constexpr const char* kUninstallEntry = "Uninstall_Zelvo Dumaris.desktop";
inline constexpr const char* kHelpEntry = "Help Zelvo Dumaris.desktop";

// Why the uninstaller does nothing, or Ready when it may act.
enum class Check { Ready, NoManifest, OtherFolder };

// Whether selfExe (the resolved path of the running uninstaller) lies in the program folder
// that the manifest beside it records; m is filled when it is read.
Check CheckInstallation(const std::string& selfExe, Manifest& m);

// Removes what the installation left: the menu entries and folder, the desktop shortcut, a
// start-up entry that starts a program of the program folder (and the start-up folder when that
// leaves it empty), the key file (and its folder
// when empty), then every listed file, the manifest, and the folders the installation made
// once they are empty. Only listed files are removed; nothing is followed through a symlink.
void Uninstall(const Manifest& m, const std::string& selfExe);

}  // namespace zd::uninstall

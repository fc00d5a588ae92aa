// What an installation wrote: the manifest in the program folder and the uninstall key file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zd::uninstall {

inline constexpr const char* kManifestName = "install-manifest.txt";

// One line per item, "KIND<TAB>/absolute/path". Single places: program-folder, applications
// (the menu root), autostart (the start-up folder) and key (the uninstall key file). Lists:
// menu (entries in the menu folder), desktop (the desktop shortcut), file (every other file the
// installation wrote) and dir (every folder it created).
struct Manifest {
    std::string programFolder, applications, autostart, key;
    std::vector<std::string> menu, desktop, files, dirs;
};

// The manifest at path, or nothing when it is missing, is not a regular file (a symlink is not
// followed) or names no program folder. Lines of an unknown kind or with a relative path are
// skipped.
std::optional<Manifest> ReadManifest(const std::string& path);

// The value "Nazva_Papki" of the key file ("Nazva_Papki=NAME" on a line of its own); empty when
// the file or the value is missing.
std::string ReadNazvaPapki(const std::string& keyPath);

// A menu folder name the uninstaller may use: one path component, neither "." nor "..".
// The empty name stands for the menu root itself.
bool ValidFolderName(const std::string& name);

}  // namespace zd::uninstall

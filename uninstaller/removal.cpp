#include "uninstaller/removal.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "uninstaller/desktop_exec.h"

namespace zd::uninstall {

namespace {

constexpr const char* kAutostartEntry = "Zelvo Dumaris.desktop";

bool Listed(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

std::string Parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// unlink and rmdir act on the name itself: a symlink goes, never what it points to.
void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}
void RemoveEmptyFolder(const std::string& path) {
    rmdir(path.c_str());
}

// Steps 2 to 5: the menu folder's entries and the folder itself. An unusable folder name skips
// them; an empty one means the entries lie in the menu root.
void RemoveMenu(const Manifest& m) {
    const std::string name = ReadNazvaPapki(m.key);
    if (m.applications.empty() || !ValidFolderName(name)) return;
    const std::string folder = name.empty() ? m.applications : m.applications + "/" + name;
    for (const char* entry : {kProgramEntry, kUninstallEntry, kHelpEntry}) {
        const std::string path = folder + "/" + entry;
        if (Listed(m.menu, path)) RemoveFile(path);
    }
    if (Listed(m.dirs, folder)) RemoveEmptyFolder(folder);
}

// A start-up entry left behind would start a program that is gone.
void RemoveAutostart(const Manifest& m) {
    if (m.autostart.empty()) return;
    const std::string path = m.autostart + "/" + kAutostartEntry;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!IsInside(ExecProgram(text), m.programFolder)) return;
    RemoveFile(path);
    // The program made the start-up folder for its entry: empty, it goes too.
    RemoveEmptyFolder(m.autostart);
}

// The program files and everything else the installation wrote, the uninstaller last of the
// files, then the folders it made, deepest first.
void RemoveFiles(const Manifest& m, const std::string& selfExe) {
    for (const std::string& f : m.files) {
        if (f != selfExe) RemoveFile(f);
    }
    if (Listed(m.files, selfExe)) RemoveFile(selfExe);
    RemoveFile(m.programFolder + "/" + kManifestName);
    std::vector<std::string> dirs = m.dirs;
    std::sort(dirs.begin(), dirs.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& d : dirs)
        RemoveEmptyFolder(d);
}

}  // namespace

Check CheckInstallation(const std::string& selfExe, Manifest& m) {
    const std::string folder = Parent(selfExe);
    auto read = ReadManifest(folder + "/" + kManifestName);
    if (!read) return Check::NoManifest;
    if (read->programFolder != folder) return Check::OtherFolder;
    m = std::move(*read);
    return Check::Ready;
}

void Uninstall(const Manifest& m, const std::string& selfExe) {
    RemoveMenu(m);
    for (const std::string& d : m.desktop)
        RemoveFile(d);
    RemoveAutostart(m);
    if (!m.key.empty()) {
        RemoveFile(m.key);
        RemoveEmptyFolder(Parent(m.key));
    }
    RemoveFiles(m, selfExe);
}

}  // namespace zd::uninstall

/*
 * Parses the two line-based text files that steer the removal. Both readers first insist on a
 * regular file. The manifest reader cuts each line at its first tab and hands the halves to a
 * dispatcher that fills the struct, while the key reader returns the first matching value.
 */
#include "uninstaller/manifest.h"

#include <sys/stat.h>

#include <fstream>

namespace zd::uninstall {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A repeated single-place kind overwrites the earlier path, while a repeated list kind adds
// another one.
void Take(Manifest& m, const std::string& kind, const std::string& path) {
    if (kind == "program-folder")
        m.programFolder = path;
    else if (kind == "applications")
        m.applications = path;
    else if (kind == "autostart")
        m.autostart = path;
    else if (kind == "key")
        m.key = path;
    else if (kind == "menu")
        m.menu.push_back(path);
    else if (kind == "desktop")
        m.desktop.push_back(path);
    else if (kind == "file")
        m.files.push_back(path);
    else if (kind == "dir")
        m.dirs.push_back(path);
}

}  // namespace

std::optional<Manifest> ReadManifest(const std::string& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Manifest m;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // The size test comes before the look at the character after the tab, so a line that ends
        // in its tab is skipped.
        if (tab == std::string::npos || tab + 1 >= line.size() || line[tab + 1] != '/') continue;
        Take(m, line.substr(0, tab), line.substr(tab + 1));
    }
    if (m.programFolder.empty()) return std::nullopt;
    return m;
}

std::string ReadNazvaPapki(const std::string& keyPath) {
    if (keyPath.empty() || !IsRegularFile(keyPath)) return {};
    std::ifstream in(keyPath, std::ios::binary);
    const std::string prefix = "Nazva_Papki=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return {};
}

bool ValidFolderName(const std::string& name) {
    // A null byte would cut the path short once it is passed on as a C string.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace zd::uninstall

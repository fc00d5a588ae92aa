/*
 * Finds the first Exec line in an entry's text and undoes two layers of escaping in a fixed order:
 * first the string escapes of the value, then the quoting of the command line, so a doubled
 * backslash is halved before any quotes are read. The path test is separate and purely textual,
 * with no look at the file system.
 */
#include "uninstaller/desktop_exec.h"

#include <sstream>

namespace zd::uninstall {

namespace {

// The string escapes of a desktop entry value: \s \n \t \r \\.
std::string UnescapeValue(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        switch (c) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The first word of an Exec command line: a quoted argument loses its quotes and the backslash
// before " ` $ \; "%%" stands for "%".
std::string FirstArgument(const std::string& cmd) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < cmd.size(); ++i) {
        const char c = cmd[i];
        if (c == '"') {
            quoted = !quoted;
            if (!quoted) break;
        } else if (quoted && c == '\\' && i + 1 < cmd.size()) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the argument.
            out += cmd[++i];
        } else if (!quoted && c == ' ') {
            // Leading blanks are skipped; a later one ends the word.
            if (!out.empty()) break;
        } else if (c == '%' && i + 1 < cmd.size() && cmd[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ExecProgram(const std::string& entryText) {
    std::istringstream in(entryText);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "Exec=") == 0) return FirstArgument(UnescapeValue(line.substr(5)));
    }
    return {};
}

bool IsInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1) return false;
    // A path such as /opt/app/../x would pass the prefix test below.
    if (path.find("/../") != std::string::npos) return false;
    // The closing slash keeps /opt/app2/x from counting as inside /opt/app.
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace zd::uninstall

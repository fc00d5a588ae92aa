#include "platform/autostart.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/formatting.h"
#include "platform/progdir.h"

namespace zd {

namespace {

// The escapes of a string value: backslash, and the control characters a line cannot hold.
std::string EscapeValue(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string AutostartDir() {
    return DobavSlash(ConfigHome()) + "autostart/";
}

std::string DesktopExecArg(const std::string& exePath) {
    // Quoting first: inside double quotes, " ` $ and \ take a backslash. "%" starts a field
    // code anywhere and is doubled. The string escapes of the value come on top.
    std::string quoted = "\"";
    for (const char c : exePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    return EscapeValue(quoted);
}

std::string AutostartEntry(const std::string& exePath, const std::string& progDir) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zelvo Dumaris\n"
           "Comment=One-way folder mirroring\n"
           "Exec=" +
           DesktopExecArg(exePath) +
           "\n"
           "Path=" +
           EscapeValue(progDir) +
           "\n"
           "Icon=Zelvodumaris\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void ObnovitAvtozagruzku(const App& app, const std::string& exePath) {
    const std::string dir = AutostartDir();
    const std::string file = dir + kAutostartName;
    std::error_code ec;
    if (!app.opt.AutoZagr) {
        std::filesystem::remove(file, ec);
        return;
    }
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << AutostartEntry(exePath, app.ProgDir);
}

}  // namespace zd

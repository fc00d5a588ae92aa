/*
 * Looks for a named display in the environment and, for the terminal, reads one line as the
 * answer.
 */
#include <cstdlib>
#include <istream>
#include <ostream>

#include "uninstaller/question.h"

namespace zd::uninstall {

bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

bool AskInTerminal(const Texts& t, std::istream& in, std::ostream& out) {
    out << t.caption << "\n" << t.question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) return false;
    for (char& c : answer) {
        // Only ASCII capitals are folded; the bytes of Cyrillic letters in UTF-8 lie outside A to
        // Z and stay unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return answer == "y" || answer == "yes" || answer == "д" || answer == "да";
}

}  // namespace zd::uninstall

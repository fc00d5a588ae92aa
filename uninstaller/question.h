// Talking to the user: in a message box when a display is available, else on the terminal.
#pragma once

#include <iosfwd>
#include <string>

namespace zd::uninstall {

inline constexpr const char* kQuestion = "Удалить Zelvo Dumaris?         ";
inline constexpr const char* kCaption = "Внимание ";

// True when a display is named (X11 or Wayland).
bool HaveDisplay();

// The question on the terminal: true only for a yes ("y", "yes", "д", "да", any letter case of
// the Latin ones); end of input counts as no.
bool AskInTerminal(std::istream& in, std::ostream& out);

// The question in a message box with the error icon and the buttons Yes and No.
bool AskInMessageBox(int& argc, char** argv);

// A notice in a message box or on stderr.
void Tell(const std::string& text, bool box, int& argc, char** argv);

}  // namespace zd::uninstall

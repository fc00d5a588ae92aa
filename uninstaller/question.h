// Talking to the user: in a message box when a display is available, else on the terminal.
#pragma once

#include <iosfwd>
#include <string>

#include "uninstaller/texts.h"

namespace zd::uninstall {

// True when a display is named (X11 or Wayland).
bool HaveDisplay();

// The question on the terminal: true only for a yes ("y", "yes", "д", "да", any letter case of
// the Latin ones); end of input counts as no.
bool AskInTerminal(const Texts& t, std::istream& in, std::ostream& out);

// The question in a message box with the error icon and the buttons Yes and No (in the
// texts' language, where Qt has a translation).
bool AskInMessageBox(const Texts& t, int& argc, char** argv);

// A notice in a message box or on stderr.
void Tell(const Texts& t, const std::string& text, bool box, int& argc, char** argv);

}  // namespace zd::uninstall

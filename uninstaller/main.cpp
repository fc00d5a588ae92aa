// Zelvo_Uninstall: asks once, then removes what the installation of Zelvo Dumaris wrote, and
// says so.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "uninstaller/question.h"
#include "uninstaller/removal.h"

int main(int argc, char** argv) {
    using namespace zd::uninstall;
    const bool box = HaveDisplay();
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string folder = std::filesystem::path(self).parent_path().string();
    // Looked up before the checks, because their notices need a language too.
    const Texts& t = TextsOf(folder);
    Manifest m;
    // When the link could not be read, ec is set and CheckInstallation is not called, which leaves
    // m empty.
    switch (ec ? Check::NoManifest : CheckInstallation(self, m)) {
        case Check::NoManifest:
            Tell(t, t.notInstalled, box, argc, argv);
            return 0;
        case Check::OtherFolder:
            Tell(t, t.otherFolder, box, argc, argv);
            return 0;
        case Check::Ready:
            break;
    }
    if (!(box ? AskInMessageBox(t, argc, argv) : AskInTerminal(t, std::cin, std::cout))) return 0;
    Uninstall(m, self);
    std::string done = t.done;
    // Looked at after the removal: a folder that still holds other files survives rmdir, and its
    // path then completes the notice.
    if (std::filesystem::is_directory(m.programFolder, ec)) done += "\n" + m.programFolder;
    Tell(t, done, box, argc, argv);
    return 0;
}

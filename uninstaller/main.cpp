// Zelvo_Uninstall: asks once, then removes what the installation of Zelvo Dumaris wrote.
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
    Manifest m;
    switch (ec ? Check::NoManifest : CheckInstallation(self, m)) {
        case Check::NoManifest:
            Tell(
                "Здесь нет установки Zelvo Dumaris для одного пользователя (нет списка её "
                "файлов): ничего не удалено. Пакет Zelvo Dumaris удаляется менеджером пакетов.",
                box, argc, argv);
            return 0;
        case Check::OtherFolder:
            Tell(
                "Эта программа удаления лежит не в папке установки Zelvo Dumaris: ничего не "
                "удалено.",
                box, argc, argv);
            return 0;
        case Check::Ready:
            break;
    }
    if (box ? AskInMessageBox(argc, argv) : AskInTerminal(std::cin, std::cout)) Uninstall(m, self);
    return 0;
}

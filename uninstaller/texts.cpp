/*
 * Holds the messages in a constant table, one row per language, and picks a row by reading the
 * program's settings file line by line. The returned reference points into that static table, so
 * it stays valid after the settings file and its folder are gone.
 */
#include "uninstaller/texts.h"

#include <fstream>

namespace zd::uninstall {

namespace {

// The first row doubles as the fallback of TextsOf, so putting another row on top changes the
// default language. The strings follow the field order of Texts.
const Texts kTexts[] = {
    {"ru", "Внимание", "Удалить Zelvo Dumaris?",
     "Здесь нет установки Zelvo Dumaris для одного пользователя (нет списка её файлов): ничего не "
     "удалено. Пакет Zelvo Dumaris удаляется менеджером пакетов.",
     "Эта программа удаления лежит не в папке установки Zelvo Dumaris: ничего не удалено.",
     "Zelvo Dumaris удалена. Задания и ваши файлы остались в папке программы:"},
    {"be", "Увага", "Выдаліць Zelvo Dumaris?",
     "Тут няма ўсталявання Zelvo Dumaris для аднаго карыстальніка (няма спісу яе файлаў): нічога "
     "не выдалена. Пакет Zelvo Dumaris выдаляецца менеджарам пакетаў.",
     "Гэтая праграма выдалення ляжыць не ў тэчцы ўсталявання Zelvo Dumaris: нічога не выдалена.",
     "Zelvo Dumaris выдалена. Заданні і вашы файлы засталіся ў тэчцы праграмы:"},
    {"uk", "Увага", "Видалити Zelvo Dumaris?",
     "Тут немає встановлення Zelvo Dumaris для одного користувача (немає списку її файлів): нічого "
     "не видалено. Пакет Zelvo Dumaris видаляється менеджером пакетів.",
     "Ця програма видалення лежить не в папці встановлення Zelvo Dumaris: нічого не видалено.",
     "Zelvo Dumaris видалено. Завдання та ваші файли залишилися в папці програми:"},
    {"en", "Attention", "Remove Zelvo Dumaris?",
     "There is no per-user installation of Zelvo Dumaris here (no list of its files): nothing was "
     "removed. The Zelvo Dumaris package is removed with the package manager.",
     "This uninstaller is not in the Zelvo Dumaris installation folder: nothing was removed.",
     "Zelvo Dumaris has been removed. The tasks and your own files stay in the program folder:"},
};

}  // namespace

const Texts& TextsOf(const std::string& programFolder) {
    std::ifstream in(programFolder + "/" + kProgramSettings);
    std::string line;
    while (std::getline(in, line)) {
        // The key is nine characters long, so the code is compared from position 9 to the end of
        // the line: "language=uk" leaves "uk". An unknown code does not end the search, and a
        // later language line is still tried.
        if (line.compare(0, 9, "language=") != 0) continue;
        for (const Texts& t : kTexts)
            if (line.compare(9, std::string::npos, t.code) == 0) return t;
    }
    return kTexts[0];
}

}  // namespace zd::uninstall

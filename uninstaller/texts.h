// What the uninstaller says, in the language the program was last closed with.
#pragma once

#include <string>

namespace zd::uninstall {

// The file beside the data file where the program keeps its window's place and its language
// ("language=ru", "be", "uk" or "en" for a language file).
inline constexpr const char* kProgramSettings = "Zelvodumaris.ini";

struct Texts {
    const char* code;  // "ru", "be", "uk" or "en"
    const char* caption;
    const char* question;
    const char* notInstalled;
    const char* otherFolder;
    const char* done;  // followed by the program folder, where the user's files stay
};

// The texts of the language the program folder's settings name; Russian when there are none.
const Texts& TextsOf(const std::string& programFolder);

}  // namespace zd::uninstall

// Paths in the path edits. An edit keeps the bytes of the path it was given, so a name that is
// not valid UTF-8 shows readably and still comes back as it was while the text stays untouched.
#pragma once

#include <string>

class QLineEdit;

namespace zd {

void SetPathText(QLineEdit* edit, const std::string& path);
// The edit's path, without leading and trailing blanks and control characters.
std::string PathText(const QLineEdit* edit);
// The text without leading and trailing blanks and control characters.
std::string TrimBlanks(const std::string& text);

}  // namespace zd

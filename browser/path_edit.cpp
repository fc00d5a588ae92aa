/*
 * Stores a path twice in a line edit, as shown text and as raw bytes in a property, and trims what
 * it hands back.
 */
#include "browser/path_edit.h"

#include <QLineEdit>
#include <QVariant>

#include "ui/qstr.h"

namespace zd {

namespace {

constexpr const char* kBytes = "pathBytes";

bool Blank(char c) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, hence blank.
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

}  // namespace

void SetPathText(QLineEdit* edit, const std::string& path) {
    edit->setText(Q(path));
    edit->setProperty(kBytes, QByteArray::fromStdString(path));
}

std::string PathText(const QLineEdit* edit) {
    const std::string bytes = edit->property(kBytes).toByteArray().toStdString();
    // Once the user has changed the text, the stored bytes no longer decode to it, so the text is
    // used.
    return TrimBlanks(Q(bytes) == edit->text() ? bytes : S(edit->text()));
}

std::string TrimBlanks(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && Blank(text[b]))
        ++b;
    while (e > b && Blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

}  // namespace zd

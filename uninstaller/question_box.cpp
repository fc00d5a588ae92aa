#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <iostream>

#include "uninstaller/question.h"

namespace zd::uninstall {

namespace {

// One message box of its own application, with the program's icon from the icon theme.
int ShowBox(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
            int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("Zelvodumaris")));
    QMessageBox box(icon, QString::fromUtf8(kCaption), QString::fromUtf8(text), buttons);
    return box.exec();
}

}  // namespace

bool AskInMessageBox(int& argc, char** argv) {
    return ShowBox(QMessageBox::Critical, kQuestion, QMessageBox::Yes | QMessageBox::No, argc,
                   argv) == QMessageBox::Yes;
}

void Tell(const std::string& text, bool box, int& argc, char** argv) {
    if (box)
        ShowBox(QMessageBox::Information, text, QMessageBox::Ok, argc, argv);
    else
        std::cerr << text << '\n';
}

}  // namespace zd::uninstall

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "uninstaller/question.h"

namespace zd::uninstall {

bool AskInMessageBox(int& argc, char** argv) {
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kCaption),
                    QString::fromUtf8(kQuestion), QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Tell(const std::string& text, bool box, int& argc, char** argv) {
    if (!box) {
        std::cerr << text << '\n';
        return;
    }
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QString::fromUtf8(kCaption), QString::fromUtf8(text));
}

}  // namespace zd::uninstall

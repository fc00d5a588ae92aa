#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <iostream>

#include "uninstaller/question.h"

namespace zd::uninstall {

namespace {

// One message box of its own application, with the program's icon from the icon theme and
// Qt's buttons in the texts' language (Belarusian takes the Russian ones: Qt has none).
int ShowBox(const Texts& t, QMessageBox::Icon icon, const std::string& text,
            QMessageBox::StandardButtons buttons, int& argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("Zelvodumaris")));
    QTranslator qtTexts;
    const QString code = QString::fromUtf8(t.code);
    if (code != QLatin1String("en") &&
        qtTexts.load(QStringLiteral("qt_") + (code == QLatin1String("uk") ? code : "ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // The blanks keep a short text from making a cramped box.
    QMessageBox box(icon, QString::fromUtf8(t.caption) + ' ',
                    QString::fromUtf8(text) + QStringLiteral("         "), buttons);
    return box.exec();
}

}  // namespace

bool AskInMessageBox(const Texts& t, int& argc, char** argv) {
    return ShowBox(t, QMessageBox::Critical, t.question, QMessageBox::Yes | QMessageBox::No, argc,
                   argv) == QMessageBox::Yes;
}

void Tell(const Texts& t, const std::string& text, bool box, int& argc, char** argv) {
    if (box)
        ShowBox(t, QMessageBox::Information, text, QMessageBox::Ok, argc, argv);
    else
        std::cerr << text << '\n';
}

}  // namespace zd::uninstall

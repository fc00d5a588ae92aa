/*
 * Keeps at most one Qt translator installed, taking the old one out before loading the next; if
 * nothing loads, Qt's own English stays.
 */
#include "shell/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zd {

QString QtTexts::Code(const Options& opt) {
    if (!opt.LangFile.empty()) return {};
    return opt.LangIndex == 2 ? QStringLiteral("uk") : QStringLiteral("ru");
}

void QtTexts::Follow(const Options& opt) {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
    installed_ = false;
    const QString code = Code(opt);
    if (code.isEmpty()) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // LangIndex 2 without a language file loads "qt_uk".
    if (translator_.load(QStringLiteral("qt_") + code, folder))
        installed_ = QCoreApplication::installTranslator(&translator_);
}

}  // namespace zd

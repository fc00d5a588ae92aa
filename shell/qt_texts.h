// Qt's own texts (the buttons and labels of its file, input and message dialogs) in the
// interface's language, from the translations Qt ships (Debian: qt6-translations-l10n).
#pragma once

#include <QString>
#include <QTranslator>

#include "core/options.h"

namespace zd {

class QtTexts {
  public:
    // The translation for the language in force, replacing the one before: Russian or
    // Ukrainian; Belarusian takes the Russian texts (Qt has none of its own); under a language
    // file Qt keeps its own English.
    void Follow(const Options& opt);
    // "ru", "uk" or empty (Qt's English).
    static QString Code(const Options& opt);

  private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace zd

// Texts and colours of the rows of the task list and of the history. Pure functions: the
// locale comes in as a parameter (the lists pass QLocale(), the system's unless a default
// was set).
#pragma once

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/app.h"

namespace zd {

// Row backgrounds: paused / running, due within the hour, past / nothing moved.
inline const QColor kCvetSeryi{201, 201, 201};
inline const QColor kCvetZelenyi{151, 255, 173};
inline const QColor kCvetKrasnyi{255, 175, 175};

// The locale's long time format without its time-zone part (a duration has no zone, and the
// zone's name means nothing beside a local time).
QString DlinnyiFormatVremeni(const QLocale& loc);
// The locale's short date reduced to numbers: two-digit day and month, four-digit year, in
// the locale's order and with its separators ("dd.MM.yyyy" where the locale has none).
// Editor and lists use it, so what is shown parses back.
QString KratkDataFormat(const QLocale& loc);
// A day number (days since 1899-12-30) as a calendar date, and back.
QDate DataIzDnya(std::int32_t day);
std::int32_t DenIzDaty(const QDate& date);
// A day number as text, and back (0 when the text is no date).
QString TekstDaty(std::int32_t day, const QLocale& loc);
std::int32_t DenIzTeksta(const QString& text, const QLocale& loc);

// Column "Дата, Время": "hh:nn" then ", Пн, Ср" or two blanks and the date.
QString TekstDataVremya(const App& app, const AListZadan& t, const QLocale& loc);
// The source and the folder a run of the task changes ("/a/Data  ->  /b/Data"), for the
// user who enters or reads the task.
QString TekstKopii(const App& app, const AListZadan& t);
// Column "Осталось": "1 день 02:00:00", "00:30:00", "- 00:10:00".
QString TekstOstalos(const App& app, double ostal);
// Bytes as MiB rounded to hundredths (a half to the even one), no trailing zeros: 1,5.
QString TekstRazmerMb(std::int64_t bytes, const QLocale& loc);
// History column "Время": the duration's time of day in the long time format, whatever the run
// did (a run that moved nothing took its time too); empty only while running.
QString TekstDlitelnosti(TDateTime vrem, std::int64_t size, const QLocale& loc);

// Row colours; nothing means the view's own background.
std::optional<QColor> CvetZadan(const AListZadan& t);
// A history row: grey while running; light red when something went wrong (failed operations,
// or nothing done for another reason than folders found identical, whose result text is
// `identical`); otherwise the view's own.
std::optional<QColor> CvetZadany(const AListZadany& e, const std::string& identical);
// The text on a row colour: the row colours are light, so their text is dark on every skin
// (a dark skin's own text is light). Nothing for the view's own background.
std::optional<QColor> CvetTekstaNa(const std::optional<QColor>& fon);

}  // namespace zd

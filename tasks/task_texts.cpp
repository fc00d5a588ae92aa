/*
 * Turns task and history values into the texts and row colours the lists show. Dates are day
 * numbers throughout; KratkDataFormat() supplies one numeric pattern for both printing and
 * parsing, so the two directions agree. The colour functions answer nothing when a row should keep
 * the view's own colours, and CvetTekstaNa() takes the background they return and gives the
 * matching text colour.
 */
#include "tasks/task_texts.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

#include "core/datetime.h"
#include "core/formatting.h"
#include "sync/scan.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// One hour as a fraction of a day, to nine decimals as the lists have always compared it.
constexpr double kChas = 0.041666667;
constexpr std::int64_t kMiB = 1048576;

// Day 0 of the day numbers; 1 January 2000, for instance, is day 36526.
const QDate kNulevoiDen(1899, 12, 30);

QString PoleDaty(QChar c) {
    if (c == u'd') return QStringLiteral("dd");
    if (c == u'M') return QStringLiteral("MM");
    return QStringLiteral("yyyy");
}

}  // namespace

QString DlinnyiFormatVremeni(const QLocale& loc) {
    static const QRegularExpression kZona(QStringLiteral("\\s*\\bt+\\b"));
    return loc.timeFormat(QLocale::LongFormat).remove(kZona).trimmed();
}

// Walks the pattern by runs of equal characters, so M/d/yy becomes MM/dd/yyyy. Separators are held
// back in sep until another field follows, which drops those before the first field and after the
// last.
QString KratkDataFormat(const QLocale& loc) {
    const QString zapas = QStringLiteral("dd.MM.yyyy");
    const QString f = loc.dateFormat(QLocale::ShortFormat);
    QString out, sep, polya;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        if (c == u'd' || c == u'M' || c == u'y') {
            // Names of days or months cannot be typed into a masked field.
            if ((c != u'y' && n > 2) || polya.contains(c)) return zapas;
            if (!polya.isEmpty()) {
                // Fields that touch or are parted by blanks alone fall back to the fixed pattern.
                if (sep.trimmed().isEmpty()) return zapas;
                out += sep;
            }
            sep.clear();
            polya += c;
            out += PoleDaty(c);
        } else if (c.isLetterOrNumber() || c == u'\'') {
            return zapas;
        } else if (!polya.isEmpty()) {
            sep += QString(n, c);
        }
        i += n;
    }
    // Repeated fields were refused above, so three letters mean day, month and year once each.
    return polya.size() == 3 ? out : zapas;
}

QDate DataIzDnya(std::int32_t day) {
    return kNulevoiDen.addDays(day);
}

std::int32_t DenIzDaty(const QDate& date) {
    return static_cast<std::int32_t>(kNulevoiDen.daysTo(date));
}

QString TekstDaty(std::int32_t day, const QLocale& loc) {
    return loc.toString(DataIzDnya(day), KratkDataFormat(loc));
}

std::int32_t DenIzTeksta(const QString& text, const QLocale& loc) {
    const QDate d = loc.toDate(text, KratkDataFormat(loc));
    return d.isValid() ? DenIzDaty(d) : 0;
}

QString TekstDataVremya(const App& app, const AListZadan& t, const QLocale& loc) {
    QString s = Q(FormatHhNn(t.Time, app.fmt.timeSep));
    // Small day numbers mean that the task goes by weekdays. Their short names must stand in the
    // string table one after another from Monday, in the order of DnNedel.
    if (t.Date < 10000) {
        for (std::size_t i = 0; i < 7; ++i)
            if (t.DnNedel[i])
                s += QStringLiteral(", ") + Q(app.strtab(kStrMondayShort + static_cast<int>(i)));
    } else {
        s += QStringLiteral("  ") + TekstDaty(t.Date, loc);
    }
    return s;
}

QString TekstOstalos(const App& app, double ostal) {
    const double x = std::fabs(ostal);
    std::string s;
    // One form whatever the time left: hours, minutes and seconds, after the days when there
    // are any ("00:46" alone would read as minutes).
    s = FormatHhNnSs(x, app.fmt.timeSep);
    if (x > 1) {
        const auto n = static_cast<std::int64_t>(x);
        // The day word has three forms: entry 46 for 1, 47 for 2 to 4, 48 beyond. With 2.5 days
        // left n is 2 and the word comes from 47.
        const int den = n == 1 ? 46 : n <= 4 ? 47 : 48;
        s = std::to_string(n) + " " + app.strtab(den) + " " + s;
    }
    return Q(ostal < 0 ? "- " + s : s);
}

QString TekstRazmerMb(std::int64_t bytes, const QLocale& loc) {
    const std::int64_t b = bytes < 0 ? -bytes : bytes;
    // Hundredths of a MiB in integers, so an exact half is seen as one.
    const std::int64_t ostatok = (b % kMiB) * 100;
    std::int64_t sotye = (b / kMiB) * 100 + ostatok / kMiB;
    const std::int64_t dolya = ostatok % kMiB;
    // An exact half goes to the even hundredth: 131072 bytes are 12.5 hundredths and give 0.12,
    // 393216 bytes are 37.5 and give 0.38.
    if (dolya * 2 > kMiB || (dolya * 2 == kMiB && sotye % 2 != 0)) ++sotye;
    QString s = QString::number(sotye / 100);
    const std::int64_t drob = sotye % 100;
    if (drob != 0) {
        QString cifry = QStringLiteral("%1").arg(drob, 2, 10, QLatin1Char('0'));
        if (cifry.endsWith(u'0')) cifry.chop(1);
        s += loc.decimalPoint() + cifry;
    }
    return bytes < 0 ? QStringLiteral("-") + s : s;
}

QString TekstDlitelnosti(TDateTime vrem, std::int64_t size, const QLocale& loc) {
    if (vrem < 0 || size < 0) return {};
    const CivilTime c = DecodeDateTime(vrem);
    return loc.toString(QTime(c.hour, c.minute, c.second), DlinnyiFormatVremeni(loc));
}

std::optional<QColor> CvetZadan(const AListZadan& t) {
    // Pause is tested first, so a paused task stays grey even when overdue; exactly 0 left still
    // counts as due.
    if (t.NaPause) return kCvetSeryi;
    if (t.Ostal >= 0 && t.Ostal <= kChas) return kCvetZelenyi;
    if (t.Ostal < 0) return kCvetKrasnyi;
    return std::nullopt;
}

std::optional<QColor> CvetZadany(const AListZadany& e, const std::string& identical) {
    if (e.Size < 0) return kCvetSeryi;
    if (!e.Sboi.empty() || (e.Size == 0 && !e.Puti.ends_with(identical))) return kCvetKrasnyi;
    return std::nullopt;
}

std::optional<QColor> CvetTekstaNa(const std::optional<QColor>& fon) {
    if (!fon) return std::nullopt;
    return QColor(Qt::black);
}

QString TekstKopii(const App& app, const AListZadan& t) {
    return Q(TekstPuti(t.Otkuda, PapkaRaboty(app.opt, t), true));
}

}  // namespace zd

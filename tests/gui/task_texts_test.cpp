// Texts and colours of the task list's and the history's rows.
#include <QtTest>

#include "core/datetime.h"
#include "tasks/task_texts.h"
#include "tests/support/fakes.h"

namespace zd::test {

namespace {

// Times are fractions of a day here, so 90 * kMinute is 0.0625 and prints as 01:30:00.
constexpr double kHour = 1.0 / 24;
constexpr double kMinute = 1.0 / 1440;

}  // namespace

// QtTest calls each *_data slot first and then runs the slot of the same name once per row. The
// members are built in declaration order, so app_ has to stay below the clock, bridge and file
// system it is constructed from.
class TaskTextsTest : public QObject {
    Q_OBJECT

    FakeClock clock_;
    FakeBridge bridge_;
    LinuxFileSystem fs_;
    App app_{bridge_, clock_, fs_};
    // A fixed locale keeps the expected commas and date order independent of the machine's own
    // settings.
    const QLocale german_{QLocale::German, QLocale::Germany};

  private slots:
    void remainingTime_data() {
        QTest::addColumn<double>("ostal");
        QTest::addColumn<QString>("text");
        // One form: hours, minutes and seconds, after the days when there are any.
        QTest::newRow("one day") << 1 + 2 * kHour << "1 день 02:00:00";
        QTest::newRow("two to four days") << 3 + 5 * kHour << "3 дня 05:00:00";
        // The fraction goes into the time part: 0.75 of a day is 18 hours.
        QTest::newRow("fractional day") << 2.75 << "2 дня 18:00:00";
        QTest::newRow("five days") << 5 + 30 * kMinute << "5 дней 00:30:00";
        // 21 takes the same word form as 5; its last digit does not bring back the form used for
        // one day.
        QTest::newRow("twenty-one days") << 21 + kHour << "21 дней 01:00:00";
        QTest::newRow("hours") << 90 * kMinute << "01:30:00";
        QTest::newRow("minutes") << 30 * kMinute << "00:30:00";
        // 46 seconds is 46/86400 of a day, which a double cannot hold exactly, so cutting off the
        // fraction instead of rounding could show 45.
        QTest::newRow("seconds") << 46 * kMinute / 60 << "00:00:46";
        QTest::newRow("past dated task") << -10 * kMinute << "- 00:10:00";
        // The sign is split off before the days are: the magnitude 2 days 1 hour is printed, where
        // rounding the negative value down would give -3 days.
        QTest::newRow("past by days") << -(2 + kHour) << "- 2 дня 01:00:00";
    }
    void remainingTime() {
        QFETCH(double, ostal);
        QFETCH(QString, text);
        QCOMPARE(TekstOstalos(app_, ostal), text);
    }

    void sizeInMiB_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale c = QLocale::c();
        QTest::newRow("comma") << qint64{1572864} << german_ << "1,5";
        QTest::newRow("point") << qint64{1572864} << c << "1.5";
        QTest::newRow("zero") << qint64{0} << german_ << "0";
        QTest::newRow("whole") << qint64{1048576} << german_ << "1";
        // 131072 / 1048576 is exactly 0.125, a true tie between 0.12 and 0.13, and the even last
        // digit wins. The next row is the tie 0.375, which goes up to 0.38 by the same rule.
        QTest::newRow("half down to even") << qint64{131072} << german_ << "0,12";
        QTest::newRow("half up to even") << qint64{393216} << german_ << "0,38";
        // About 1.00999 MiB; cutting after two decimals would give 1 instead of 1,01.
        QTest::newRow("rounded up") << qint64{1048576 + 10480} << german_ << "1,01";
        // Starting with qint64 keeps the product in 64 bits, since 5 GiB does not fit in 32. The
        // expected text also shows that thousands are not grouped.
        QTest::newRow("large") << qint64{5} * 1024 * 1048576 + 5 * 1048576 / 100 << c << "5120.05";
    }
    void sizeInMiB() {
        QFETCH(qint64, bytes);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(TekstRazmerMb(bytes, locale), text);
    }

    void scheduleText() {
        AListZadan weekly;
        weekly.Time = 7 * kHour + 30 * kMinute;
        // Flags run from Monday, so indexes 0, 2 and 4 give Пн, Ср, Пт. Date is left unset, which
        // is what makes the weekdays count.
        weekly.DnNedel = {true, false, true, false, true, false, false};
        QCOMPARE(TekstDataVremya(app_, weekly, german_), QStringLiteral("07:30, Пн, Ср, Пт"));

        AListZadan dated;
        dated.Time = 23 * kHour + 5 * kMinute;
        dated.Date = static_cast<std::int32_t>(DaysFromCivil(2024, 3, 15));
        dated.DnNedel.fill(true);  // a date wins over weekdays
        QCOMPARE(TekstDataVremya(app_, dated, german_), QStringLiteral("23:05  15.03.2024"));
    }

    // The date field shows and reads the locale's short date with numbers only.
    void shortDate_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("pattern");
        // German short dates carry a two-digit year; the field needs four digits so that the
        // century is not lost when the text is read back.
        QTest::newRow("two-digit year") << german_ << "dd.MM.yyyy";
        QTest::newRow("month first")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "MM/dd/yyyy";
        QTest::newRow("year first")
            << QLocale(QLocale::Korean, QLocale::SouthKorea) << "yyyy. MM. dd";
        // The C locale's short date spells the month as a name, which the field cannot take, so
        // the plain day.month.year pattern is expected.
        QTest::newRow("month name") << QLocale::c() << "dd.MM.yyyy";
    }
    void shortDate() {
        QFETCH(QLocale, locale);
        QFETCH(QString, pattern);
        QCOMPARE(KratkDataFormat(locale), pattern);
        // Day 5 and month 3 have one digit each, so the round trip also covers the zero padding
        // that the patterns ask for.
        const auto day = static_cast<std::int32_t>(DaysFromCivil(2024, 3, 5));
        QCOMPARE(DenIzTeksta(TekstDaty(day, locale), locale), day);
    }

    void incompleteDateIsNoDate() {
        // Blanks stand where digits are still to be typed. The result is 0, the value a task
        // without a date holds.
        QCOMPARE(DenIzTeksta(QStringLiteral("15.03.    "), german_), 0);
        QCOMPARE(DenIzTeksta(QStringLiteral("  .  .    "), german_), 0);
    }

    void duration_data() {
        QTest::addColumn<double>("vrem");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("finished") << 75 * kMinute + 4.0 / 86400 << qint64{10} << "01:15:04";
        // Whole days are dropped from a duration: 25 hours leave 01:00:00.
        QTest::newRow("over a day") << 25 * kHour << qint64{10} << "01:00:00";
        // Size -1 marks a run that has not finished, and its duration stays empty.
        QTest::newRow("running") << -1.0 << qint64{-1} << "";
        // One rule: a finished run shows its time, also when it moved nothing or took no time.
        QTest::newRow("nothing moved") << 5 * kMinute << qint64{0} << "00:05:00";
        QTest::newRow("no time") << 0.0 << qint64{0} << "00:00:00";
    }
    void duration() {
        QFETCH(double, vrem);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(TekstDlitelnosti(vrem, size, german_), text);
    }

    void taskRowColour_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<double>("ostal");
        QTest::addColumn<QColor>("colour");
        // Ten minutes left would be green by itself, so this row proves that the pause is tested
        // first.
        QTest::newRow("paused wins") << true << 10 * kMinute << kCvetSeryi;
        // Exactly zero still counts as due; red starts below zero.
        QTest::newRow("due now") << false << 0.0 << kCvetZelenyi;
        QTest::newRow("due within the hour") << false << 59 * kMinute << kCvetZelenyi;
        QTest::newRow("past") << false << -kMinute << kCvetKrasnyi;
        QTest::newRow("later") << false << 2 * kHour << QColor();
    }
    void taskRowColour() {
        QFETCH(bool, paused);
        QFETCH(double, ostal);
        QFETCH(QColor, colour);
        AListZadan t;
        t.NaPause = paused;
        t.Ostal = ostal;
        // A task without a colour of its own yields no value, which the default QColor stands for
        // in the table.
        QCOMPARE(CvetZadan(t).value_or(QColor()), colour);
    }

    // Red only when something went wrong: folders found identical are no alarm.
    void historyRowColour() {
        const std::string identical = "Папки идентичны";
        // Builds a history entry from the three things the colour depends on: size, text and
        // failures. One empty failure record is enough, as its contents play no part here.
        const auto colour = [&identical](std::int64_t size, const std::string& puti, bool sboi) {
            AListZadany e;
            e.Size = size;
            e.Puti = puti;
            if (sboi) e.Sboi.push_back({});
            return CvetZadany(e, identical).value_or(QColor());
        };
        QCOMPARE(colour(-1, "/a  ->  /b", false), kCvetSeryi);
        // Size 0 alone does not decide: with the "identical" text the row stays plain, with
        // another reason, as in the next case, it turns red.
        QCOMPARE(colour(0, "/a  ->  /b  -  " + identical, false), QColor());
        QCOMPARE(colour(0, "/a  ->  /b  -  Исходная папка не существует", false), kCvetKrasnyi);
        // Failures colour the row red even though 10 bytes were copied.
        QCOMPARE(colour(10, "/a  ->  /b", true), kCvetKrasnyi);
        QCOMPARE(colour(10, "/a  ->  /b", false), QColor());
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::TaskTextsTest)
#include "task_texts_test.moc"

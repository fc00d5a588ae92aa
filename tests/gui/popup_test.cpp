// The popup reports: the queue drains into the window in order, the window pages, closes and
// hides itself, and takes its style and size from the skin and the screen.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "tasks/popup_queue.h"
#include "tasks/popup_window.h"
#include "tests/support/fakes.h"
#include "ui/desktop_bridge.h"

namespace zd {
namespace {

// Starts the queue the way the desktop program's bridge hook does.
class ReportBridge final : public test::FakeBridge {
  public:
    // The base call runs first, so the fake still gets every report, and only then is the queue
    // started. Without an attached queue the report goes no further than the fake.
    void ReportQueued() override {
        FakeBridge::ReportQueued();
        if (queue) queue->Start();
    }
    // Not owned. It stays null until the body of the Popups constructor sets it, which is why
    // ReportQueued tests it.
    PopupQueue* queue = nullptr;
};

// Members are built in declaration order: app binds to bridge, clock and fs, and queue binds to
// app and window, so each must stay below what it refers to.
struct Popups {
    Popups() {
        // A minute is far longer than the waits in these tests, so the window cannot hide itself
        // and drop its messages before they are checked.
        window.SetDisplayTime(60000);
        bridge.queue = &queue;
    }
    ReportBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
    PopupWindow window;
    PopupQueue queue{app, window};
};

// The markup a report carries once it has come through the queue. The report goes in unescaped, so
// "<b>r2</b>" keeps its own tags inside the centred paragraph.
QString Wrapped(const QString& report) {
    return QStringLiteral("<div width=\"100%\"><p align=\"center\">") + report +
           QStringLiteral("</p></div>");
}

// Looks the label up by its object name, so the window must keep that name. The text comes back
// with its markup, not as it is rendered.
QString Shown(const PopupWindow& w) {
    return w.findChild<QLabel*>(QStringLiteral("Label_Tekst"))->text();
}

QString Counter(const PopupWindow& w) {
    return w.findChild<QLabel*>(QStringLiteral("Label_Schetchik"))->text();
}

// The enabled check matters because a disabled button would swallow the click without a sign. A
// failed QVERIFY returns from this helper only; the calling test goes on with its next line.
void Click(PopupWindow& w, const char* button) {
    auto* b = w.findChild<QToolButton*>(QLatin1String(button));
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own window, so none depends on the order of the
// slots.
class PopupTest : public QObject {
    Q_OBJECT
  private slots:
    void reportsReachTheWindowInQueueOrder() {
        Popups p;
        for (const char* r : {"r1", "<b>r2</b>", "r3<br>", "r4", "r5"})
            DobavOtchet(p.app, r);
        // Posting has only started the queue; the reports are delivered while the next line runs
        // the event loop.
        QVERIFY(p.queue.Running());
        QTRY_VERIFY(!p.queue.Running());
        QStringList expected;
        for (const char* r : {"r1", "<b>r2</b>", "r3<br>", "r4", "r5"})
            expected << Wrapped(QLatin1String(r));
        QCOMPARE(p.window.Messages(), expected);
        QVERIFY(p.window.isVisible());
        // The newest message is the one on show, so after five arrivals the window stands at the
        // fifth.
        QCOMPARE(Shown(p.window), Wrapped(QStringLiteral("r5")));
        QCOMPARE(Counter(p.window), QStringLiteral("5 из 5"));
        QVERIFY(p.app.LisVspOkn.empty());
    }

    // The limit counts characters, not bytes: each "ж" takes two bytes in UTF-8, so the report is
    // 600 bytes long and 255 characters of it arrive. The closing tags are whole, so the cut
    // applies to the report and not to its wrapping.
    void longReportArrivesCut() {
        Popups p;
        std::string report;
        for (int i = 0; i < 300; ++i)
            report += "ж";
        DobavOtchet(p.app, report);
        QTRY_COMPARE(p.window.Count(), 1);
        QCOMPARE(Shown(p.window), Wrapped(QString(255, QChar(0x0436))));
    }

    void closingDropsAllAndLaterReportsReopen() {
        Popups p;
        DobavOtchet(p.app, "first");
        DobavOtchet(p.app, "second");
        // Both reports must have arrived before the click; one still queued would otherwise reach
        // the window after it was closed.
        QTRY_COMPARE(p.window.Count(), 2);
        Click(p.window, "Button_Zakr");
        QVERIFY(!p.window.isVisible());
        QCOMPARE(p.window.Count(), 0);
        DobavOtchet(p.app, "third");
        QTRY_VERIFY(p.window.isVisible());
        QCOMPARE(p.window.Messages(), QStringList{Wrapped(QStringLiteral("third"))});
        // The count starts again at one, which shows that closing forgot the first two messages
        // and did not merely hide them.
        QCOMPARE(Counter(p.window), QStringLiteral("1 из 1"));
    }

    // Messages are given straight to the window here, and they show without the paragraph markup
    // that queued reports have.
    void pagingAndDeleting() {
        PopupWindow w;
        w.SetDisplayTime(60000);
        for (const char* m : {"a", "b", "c"})
            w.DobavVspOkno(QLatin1String(m));
        Click(w, "Button_Predyd");
        QCOMPARE(Counter(w), QStringLiteral("2 из 3"));
        Click(w, "Button_Predyd");
        QCOMPARE(Shown(w), QStringLiteral("a"));
        QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("Button_Predyd"))->isEnabled());
        // Deleting the first of a, b, c moves on to the message after it: b takes its place and
        // the counter reads 1 of 2.
        Click(w, "Button_Udal");
        QCOMPARE(Shown(w), QStringLiteral("b"));
        QCOMPARE(Counter(w), QStringLiteral("1 из 2"));
        // Moves to c, the last message. Deleting it has no successor to show, so the window falls
        // back to b.
        Click(w, "Button_Sled");
        Click(w, "Button_Udal");
        QCOMPARE(Shown(w), QStringLiteral("b"));
        QCOMPARE(Counter(w), QStringLiteral("1 из 1"));
        Click(w, "Button_Udal");
        QCOMPARE(w.Count(), 0);
        QVERIFY(!w.isVisible());
    }

    void hidesItselfAndForgetsWhatItShowed() {
        PopupWindow w;
        w.SetDisplayTime(10);
        w.DobavVspOkno(QStringLiteral("a"));
        QVERIFY(w.isVisible());
        // No hover effect: the pointer resting on the window does not hold it.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&w, &enter);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.Count(), 0);
        w.DobavVspOkno(QStringLiteral("b"));
        // The count of one shows that "a" was dropped when the window hid itself, and the opacity
        // below must again be the full 200 of 255.
        QCOMPARE(Counter(w), QStringLiteral("1 из 1"));
        QCOMPARE(w.windowOpacity(), 200 / 255.0);
    }

    void textsFollowTheLanguage() {
        PopupWindow w;
        QCOMPARE(w.Hint(PopupButton::Close), QStringLiteral(" Закрыть "));
        QCOMPARE(w.Hint(PopupButton::Next), QStringLiteral(" Следующее "));
        QCOMPARE(w.Hint(PopupButton::Previous), QStringLiteral(" Предыдущее "));
        QCOMPARE(w.Hint(PopupButton::Delete), QStringLiteral(" Удалить "));
        w.SetHint(PopupButton::Next, QStringLiteral(" Наступнае "));
        QCOMPARE(w.Hint(PopupButton::Next), QStringLiteral(" Наступнае "));
        w.DobavVspOkno(QStringLiteral("a"));
        w.DobavVspOkno(QStringLiteral("b"));
        // Changing the format redraws the counter at once, with no new message needed.
        w.SetCounterFormat(QStringLiteral("%d з %d"));
        QCOMPARE(Counter(w), QStringLiteral("2 з 2"));
        // A language file's text is no format of ours: only the two numbers are put in.
        QCOMPARE(FormatCounter(QStringLiteral("%s %d/%d %d"), 1, 2), QStringLiteral("%s 1/2 %d"));
    }

    // Several skin numbers share a style, for example 43 and 45. The rows 41, 52 and 81 lie just
    // beyond numbers that have a style of their own and give Terminal.
    void styleForSkin_data() {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("style");
        QTest::newRow("42") << 42 << "Office2007Luna";
        QTest::newRow("43") << 43 << "Office2010Black";
        QTest::newRow("45") << 45 << "Office2010Black";
        QTest::newRow("44") << 44 << "Office2010Silver";
        QTest::newRow("47") << 47 << "Office2010Silver";
        QTest::newRow("46") << 46 << "Office2010Blue";
        QTest::newRow("48") << 48 << "Office2013White";
        QTest::newRow("51") << 51 << "Office2013White";
        QTest::newRow("77") << 77 << "Windows7";
        QTest::newRow("80") << 80 << "Windows8";
        QTest::newRow("41") << 41 << "Terminal";
        QTest::newRow("52") << 52 << "Terminal";
        QTest::newRow("81") << 81 << "Terminal";
    }
    void styleForSkin() {
        QFETCH(int, skin);
        QFETCH(QString, style);
        QCOMPARE(PopupStyleName(PopupStyleForSkin(skin)), style);
    }

    // The rows fit a quarter of the screen's width but at least 550, and a sixth of its height but
    // at least 160, fractions dropped. For 3840x2160 that is 960 by 360; for 1280x720 the results
    // 320 and 120 are raised to 550 and 160; for 2203x1001 the height 166.8 becomes 166.
    void sizeFromScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("popup");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(550, 180);
        QTest::newRow("1280x720") << QSize(1280, 720) << QSize(550, 160);
        QTest::newRow("3840x2160") << QSize(3840, 2160) << QSize(960, 360);
        QTest::newRow("2203x1001") << QSize(2203, 1001) << QSize(550, 166);
    }
    void sizeFromScreen() {
        QFETCH(QSize, screen);
        QFETCH(QSize, popup);
        QCOMPARE(PopupSizeForScreen(screen), popup);
        PopupWindow w;
        // One call applies both the skin's style and the screen's size, and the size holds before
        // the window is ever shown.
        w.StilVspOkna(46, screen);
        QCOMPARE(w.size(), popup);
        QCOMPARE(w.Style(), PopupStyle::Office2010Blue);
    }
};

}  // namespace zd

QTEST_MAIN(zd::PopupTest)
#include "popup_test.moc"

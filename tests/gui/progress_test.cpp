// The progress displays: what showing, hiding and closing the progress window do to the run,
// the pause state in its caption, the status-bar gauge used while warnings are off, runs going
// on at once, and the taskbar signal.
#include <QDBusMessage>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "tasks/page_actions.h"
#include "tasks/progress_display.h"
#include "tasks/progress_window.h"
#include "tasks/run_control.h"
#include "tasks/status_bar.h"
#include "tasks/taskbar_progress.h"
#include "tests/support/fakes.h"
#include "ui/qt_bridge.h"

namespace zd {
namespace {

// Members are built in declaration order, and each refers to earlier ones: control to app, window
// to app and control, display to all the parts it drives. Moving one above something it refers to
// would hand it an object not yet built.
struct Displays {
    // The option is set after all members are built, so it acts only on code that reads it later,
    // such as when the window is shown or closed.
    explicit Displays(bool mainThread = true) { app.opt.OsnPotok = mainThread; }

    // Searches the progress window first and the status bar second, so a name found in both gives
    // the window's widget. The result is null when neither has it, and Text and PauseHint need a
    // widget that exists.
    template <typename T>
    T* Find(const char* name) {
        T* found = window.findChild<T*>(QLatin1String(name));
        return found ? found : status.bar()->findChild<T*>(QLatin1String(name));
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    QString PauseHint() { return Find<QToolButton>("Button_PauseZadan")->toolTip(); }

    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
    RunControl control{app};
    StatusBarParts status;
    TAForm9 window{app, control};
    TaskbarProgress taskbar;
    ProgressDisplay display{app, window, status, taskbar};
};

// The whole caption while nothing is paused; a pause appends its text after "  -  ".
const QString kProduct = QStringLiteral("Zelvo Dumaris");

// The history row of a run going on.
PLisZadany Running(const std::string& pair) {
    // Only the pair of paths is filled in. Size keeps its default, and a test sets it when the run
    // is to count as completed. The display is given the raw pointer as the run's key, so the
    // caller must hold on to the entry.
    auto entry = std::make_shared<AListZadany>();
    entry->Puti = pair;
    return entry;
}

}  // namespace

class ProgressTest : public QObject {
    Q_OBJECT
  private slots:
    void showingStartsTheRun() {
        Displays d;
        // A stop left over from an earlier run; showing the window has to clear it, or the new run
        // would begin as a stopped one.
        d.app.run.SyncOstanovlena = true;
        d.app.run.SetPutiZapuska("   /a  ->  /b   ");
        d.display.PokazProgress();
        QVERIFY(d.display.ProgressWindowVisible());
        QVERIFY(d.app.run.SyncIdet);
        QVERIFY(!d.app.run.SyncOstanovlena);
        // Only the outer blanks are trimmed; the double spaces around the arrow belong to the pair
        // and stay.
        QCOMPARE(d.Text("LabelOK"), QStringLiteral("/a  ->  /b"));
        QCOMPARE(d.window.Percent(), 0);
        // The size for a single row; further runs make the window taller.
        QCOMPARE(d.window.size(), QSize(590, 122));
        QCOMPARE(d.window.windowTitle(), kProduct);
        QVERIFY(d.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(d.taskbar.Visible());
        QVERIFY(!d.display.GaugeVisible());
    }

    void updatesReachTheVisibleWindow() {
        Displays d;
        d.display.PokazProgress();
        const PLisZadany run = Running("/x  ->  /y");
        d.display.HistoryAdded(run);
        d.display.SetLabels(run.get(), "/x/sub  ->  /y/sub", "file.txt");
        // An absent pair leaves the one on show in place and changes the file name only, so the
        // label still reads "/x/sub  ->  /y/sub" below.
        d.display.SetLabels(run.get(), std::nullopt, "next.txt");
        d.display.SetPercent(37);
        QCOMPARE(d.Text("LabelOK"), QStringLiteral("/x/sub  ->  /y/sub"));
        QCOMPARE(d.Text("Label1"), QStringLiteral("next.txt"));
        QCOMPARE(d.window.Percent(), 37);
        QCOMPARE(d.taskbar.Percent(), 37);
        // With the window visible the file name goes there alone, and the status bar panel stays
        // empty.
        QCOMPARE(d.Text("StatusPanel1"), QString());
    }

    void closing_data() {
        QTest::addColumn<bool>("mainThread");
        QTest::newRow("main thread") << true;
        QTest::newRow("multi-threaded") << false;
    }
    // Closing the window by hand counts as a stop, unlike hiding it from the run queue. Both
    // thread modes set SyncOstanovlena, but only the multi-threaded one also sets PrervatVse.
    void closing() {
        QFETCH(bool, mainThread);
        Displays d(mainThread);
        d.display.PokazProgress();
        // Empties the record of bridge events, so that the comparison below sees only what the
        // closing itself causes, a single beep.
        d.bridge.TakeEvents();
        QVERIFY(d.window.close());
        QVERIFY(!d.display.ProgressWindowVisible());
        QVERIFY(!d.app.run.SyncIdet);
        QVERIFY(d.app.run.SyncOstanovlena);
        QCOMPARE(bool(d.app.run.PrervatVse), !mainThread);
        QCOMPARE(d.bridge.TakeEvents(), std::vector<std::string>{"beep:info"});
        QCOMPARE(d.window.Percent(), 100);
        QVERIFY(!d.taskbar.Visible());
    }

    // Hiding clears SyncIdet as closing does, but sets neither stop flag and makes no sound. The
    // window is left at 100 while the taskbar goes back to 0.
    void hidingByTheRunQueueStopsOnlyTheLoops() {
        Displays d;
        d.display.PokazProgress();
        d.display.SetPercent(60);
        d.bridge.TakeEvents();
        d.display.HideProgressWindow();
        QVERIFY(!d.app.run.SyncIdet);
        QVERIFY(!d.app.run.SyncOstanovlena);
        QVERIFY(!d.app.run.PrervatVse);
        QVERIFY(d.bridge.TakeEvents().empty());
        QCOMPARE(d.window.Percent(), 100);
        QCOMPARE(d.taskbar.Percent(), 0);
        QVERIFY(!d.taskbar.Visible());
    }

    // A stop closes the window (a stop); a run that reached 100 % in multi-threaded mode, or
    // runs that all ended without a stop, only hide it: neither counts as a stop.
    void closesItself_data() {
        QTest::addColumn<bool>("mainThread");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("goes");
        // These three rows mark the limits of the 100 % rule: with a run still going, the window
        // goes at 100 in multi-threaded mode, but stays at 99, and stays at 100 in the main
        // thread.
        QTest::newRow("multi-threaded at 100") << false << 100 << false << true << true;
        QTest::newRow("multi-threaded at 99") << false << 99 << false << true << false;
        QTest::newRow("main thread at 100") << true << 100 << false << true << false;
        QTest::newRow("main thread aborted") << true << 40 << true << true << true;
        QTest::newRow("multi-threaded aborted") << false << 40 << true << true << true;
        // No run is going on and nothing was aborted, so the window goes although the percentage
        // never reached 100.
        QTest::newRow("every run ended at 40") << false << 40 << false << false << true;
    }
    void closesItself() {
        QFETCH(bool, mainThread);
        QFETCH(int, percent);
        QFETCH(bool, aborted);
        QFETCH(bool, running);
        QFETCH(bool, goes);
        Displays d(mainThread);
        d.app.run.OcheredIdet = running;  // a pass in progress
        d.display.PokazProgress();
        d.display.SetPercent(percent);
        // Has to follow PokazProgress, which clears this flag; set any earlier, the stop would be
        // lost and the aborted rows would not close.
        d.app.run.SyncOstanovlena = aborted;
        if (goes) {
            QTRY_VERIFY(!d.window.isVisible());
            QCOMPARE(bool(d.app.run.SyncOstanovlena), aborted);
            // PrervatVse tells a close from a mere hide: for "multi-threaded aborted" it ends up
            // true, for "multi-threaded at 100" it stays false. In the main thread a close does
            // not set it either.
            QCOMPARE(bool(d.app.run.PrervatVse), aborted && !mainThread);
        } else {
            QTest::qWait(1200);  // two ticks of the closing timer
            QVERIFY(d.window.isVisible());
            QVERIFY(!d.app.run.PrervatVse);
        }
    }

    // Two tasks, each in its own thread, reporting through the real bridge: a row each, in the
    // order they began, with the latest file of each (the bridge keeps one per run); a run that
    // ends takes its row along, and what it still said after its end is dropped.
    void everyRunningTaskHasARow() {
        Displays d(false);
        ScriptedDialogs dialogs;
        QtBridge bridge(dialogs);
        // Connects the display to this real bridge. The app inside Displays still holds its fake
        // one, so only the calls made on the local bridge below take this path.
        d.display.Connect(bridge);
        d.display.PokazProgress();
        const PLisZadany a = Running("/a  ->  /copies"), b = Running("/b  ->  /copies");
        const QueuedRun runA, runB;
        bridge.RunStarted(d.app, {.run = runA, .entry = a, .start = PassStart::Scheduled});
        bridge.RunStarted(d.app, {.run = runB, .entry = b, .start = PassStart::Scheduled});
        QCOMPARE(d.window.RunCount(), 2);
        // The second run adds a row of 57 pixels, which makes the height 179; it falls back to 122
        // when one run is left.
        QCOMPARE(d.window.height(), 122 + 57);
        // Gives the text only when exactly one label of that name exists and is visible. An empty
        // result therefore also serves below to show that the second row has gone.
        const auto more = [&](const char* name) {
            const auto labels = d.window.findChildren<QLabel*>(QLatin1String(name));
            return labels.size() == 1 && labels[0]->isVisible() ? labels[0]->text() : QString();
        };
        QCOMPARE(d.Text("LabelOK"), QStringLiteral("/a  ->  /copies"));
        QCOMPARE(more("LabelOK_More"), QStringLiteral("/b  ->  /copies"));

        // Three reports in quick succession: the pair comes only with "a1", yet it must survive
        // when "a2" replaces that file name, so run a ends up with the new pair and the file "a2".
        bridge.Progress({.run = a.get(), .pair = "/a/x  ->  /copies/a/x", .file = "a1"});
        bridge.Progress({.run = b.get(), .file = "b1"});
        bridge.Progress({.run = a.get(), .file = "a2"});
        // Progress reaches the window with a delay, so this line waits. The checks after it do
        // not, because run a's reports came in the same burst.
        QTRY_COMPARE(more("Label1_More"), QStringLiteral("b1"));
        QCOMPARE(d.Text("Label1"), QStringLiteral("a2"));
        QCOMPARE(d.Text("LabelOK"), QStringLiteral("/a/x  ->  /copies/a/x"));
        QCOMPARE(more("LabelOK_More"), QStringLiteral("/b  ->  /copies"));

        a->Size = 7;  // completed
        bridge.RunEnded(d.app, {.run = runA, .entry = a});
        // Sent after the run's end, so it must be dropped; otherwise "late" could show up in the
        // row that now belongs to run b.
        bridge.Progress({.run = a.get(), .file = "late"});
        QCOMPARE(d.window.RunCount(), 1);
        QCOMPARE(d.window.height(), 122);
        // The remaining run moves up into the main labels, and the additional row disappears.
        QCOMPARE(d.Text("LabelOK"), QStringLiteral("/b  ->  /copies"));
        QCOMPARE(more("LabelOK_More"), QString());
        // Waits three reporting intervals, long enough for a late report to have been delivered,
        // before checking that run b's file still stands.
        QTest::qWait(3 * QtBridge::kProgressEveryMs);
        QCOMPARE(d.Text("Label1"), QStringLiteral("b1"));
        // A finished run's row added afterwards lists nothing.
        bridge.RunEnded(d.app, {.run = runA, .entry = a, .analysedOnly = true});
        QCOMPARE(d.window.RunCount(), 1);
    }

    // The button toggles the pause for all runs. With the window visible, each click changes the
    // flag, the caption and the button's hint together.
    void pauseShowsInTheCaption() {
        Displays d;
        d.display.PokazProgress();
        QTest::mouseClick(d.Find<QToolButton>("Button_PauseZadan"), Qt::LeftButton);
        QVERIFY(d.app.run.PauzaVse);
        QCOMPARE(d.window.windowTitle(), QStringLiteral("Zelvo Dumaris  -  На паузе все"));
        QCOMPARE(d.PauseHint(), QStringLiteral(" На паузе все "));
        QTest::mouseClick(d.Find<QToolButton>("Button_PauseZadan"), Qt::LeftButton);
        QVERIFY(!d.app.run.PauzaVse);
        QCOMPARE(d.window.windowTitle(), kProduct);
        QCOMPARE(d.PauseHint(), QStringLiteral(" В работе все "));
    }

    // The hint follows a toggle only while the window is visible. Two toggles of the hidden window
    // leave the pause off, yet the hint reads as paused; the toggle made after showing brings the
    // running text.
    void pauseHintWaitsForAToggleWhileVisible() {
        Displays d;
        d.control.PauzaVseSmena();
        d.control.PauzaVseSmena();
        QCOMPARE(d.PauseHint(), QStringLiteral(" На паузе все "));
        // Turns the pause on again while the window is still hidden, so the caption checked below
        // has to be set when the window is shown.
        d.control.PauzaVseSmena();
        d.display.PokazProgress();
        QCOMPARE(d.window.windowTitle(), QStringLiteral("Zelvo Dumaris  -  На паузе все"));
        QCOMPARE(d.PauseHint(), QStringLiteral(" На паузе все "));
        d.control.PauzaVseSmena();
        QCOMPARE(d.PauseHint(), QStringLiteral(" В работе все "));
    }

    // Opened while paused, every display says so; the two pause buttons show one picture.
    void pausedRunsShowEverywhere() {
        Displays d;
        d.control.PauzaVseSmena();
        d.display.PokazProgress();
        // "Gauge" is the bar inside the progress window; "Gauge1", used further down, is the one
        // in the status bar.
        auto* gauge = d.Find<QProgressBar>("Gauge");
        QCOMPARE(gauge->text(), QStringLiteral("0%  -  На паузе все"));
        QCOMPARE(d.window.windowTitle(), QStringLiteral("Zelvo Dumaris  -  На паузе все"));
        // The pause text is handed to the status bar explicitly here, whereas the window takes it
        // from the control by itself.
        d.status.SetPauseText(d.control.PauseText());
        d.status.ShowGauge(5);
        QCOMPARE(d.Find<QProgressBar>("Gauge1")->text(), QStringLiteral("5%  -  На паузе все"));
        const QIcon windowIcon = d.Find<QToolButton>("Button_PauseZadan")->icon();
        // QIcon has no equality operator, so the icons are compared as images drawn at 16 pixels.
        QCOMPARE(windowIcon.pixmap(16).toImage(), PauseIcon(true).pixmap(16).toImage());
        d.control.PauzaVseSmena();
        QCOMPARE(gauge->text(), QStringLiteral("0%"));
        QCOMPARE(d.Find<QToolButton>("Button_PauseZadan")->icon().pixmap(16).toImage(),
                 PauseIcon(false).pixmap(16).toImage());
    }

    void withWarningsOffTheStatusBarShowsProgress() {
        Displays d;
        d.app.opt.PokPreduprOkn = false;
        // Set before showing, so that the gauge and the taskbar must both start from the run's
        // present 42 and not from 0.
        d.app.run.ProcentSdelano = 42;
        d.status.SetCredit(QStringLiteral("credit"));
        d.display.PokazProgress();
        QVERIFY(!d.display.ProgressWindowVisible());
        QVERIFY(d.display.GaugeVisible());
        // Asks isHidden because the status bar itself is never shown here: isVisible would be
        // false for the panel in either case, while isHidden tells whether the panel itself was
        // hidden.
        QVERIFY(d.Find<QLabel>("StatusPanel2")->isHidden());
        QCOMPARE(d.Find<QProgressBar>("Gauge1")->value(), 42);
        QCOMPARE(d.taskbar.Percent(), 42);
        // No run is named here. The file name goes to the first panel, while the second has given
        // way to the gauge.
        d.display.SetLabels(nullptr, "/a  ->  /b", "f.bin");
        d.display.SetPercent(70);
        QCOMPARE(d.Text("StatusPanel1"), QStringLiteral("f.bin"));
        QCOMPARE(d.status.GaugeValue(), 70);
        QCOMPARE(d.taskbar.Percent(), 70);
        // The reset undoes the takeover: the gauge goes, the second panel returns with its earlier
        // credit text, the file name is cleared and the taskbar signal ends.
        d.display.SbrosStatusa();
        QVERIFY(!d.display.GaugeVisible());
        QVERIFY(!d.Find<QLabel>("StatusPanel2")->isHidden());
        QCOMPARE(d.Text("StatusPanel2"), QStringLiteral("credit"));
        QCOMPARE(d.Text("StatusPanel1"), QString());
        QVERIFY(!d.taskbar.Visible());
    }

    void fileNamePanelTakesAThirdOfTheRest() {
        QMainWindow main;
        auto* status = new StatusBarParts(&main);
        main.setStatusBar(status->bar());
        status->SetClock(QStringLiteral(" Сегодня  пятница  05 января 2024   14:03:27"));
        const auto* panel1 = main.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        // The clock's width depends on the font, so it is read from the widget and the expected
        // widths are worked out from it. With a clock 300 wide, for example, a bar of 900 would
        // leave (900 - 300) / 3 = 200.
        const int clock = main.findChild<QLabel*>(QStringLiteral("StatusPanel3"))->minimumWidth();
        QVERIFY(clock > 0);
        status->Relayout(900);
        QCOMPARE(panel1->maximumWidth(), (900 - clock) / 3);
        // Here Relayout is not called: resizing and showing the main window has to adjust the
        // panel through the bar's own change of width.
        main.resize(1200, 300);
        main.show();
        QCOMPARE(status->bar()->width(), 1200);
        QCOMPARE(panel1->maximumWidth(), (1200 - clock) / 3);
    }

    void launcherEntrySignal() {
        const QDBusMessage m = LauncherEntryUpdate(QStringLiteral("Zelvodumaris"), 42, true);
        QCOMPARE(m.type(), QDBusMessage::SignalMessage);
        QCOMPARE(m.interface(), QStringLiteral("com.canonical.Unity.LauncherEntry"));
        QCOMPARE(m.member(), QStringLiteral("Update"));
        QCOMPARE(m.arguments().size(), 2);
        // The caller passes the bare name; the function adds both the scheme and the ".desktop"
        // ending.
        QCOMPARE(m.arguments().at(0).toString(),
                 QStringLiteral("application://Zelvodumaris.desktop"));
        const QVariantMap props = m.arguments().at(1).toMap();
        QCOMPARE(props.value(QStringLiteral("progress")).typeId(), QMetaType::Double);
        QCOMPARE(props.value(QStringLiteral("progress")).toDouble(), 0.42);
        QCOMPARE(props.value(QStringLiteral("progress-visible")), QVariant(true));
    }
};

}  // namespace zd

// Supplies a main that creates the application object and runs the slots. The class with Q_OBJECT
// is defined in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(zd::ProgressTest)
#include "progress_test.moc"

// The preview of a run, opened from the run question: what it lists is what the run does.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <set>

#include "sync/queue.h"
#include "sync/runqueue.h"
#include "sync/taskrun.h"
#include "tasks/run_preview.h"
#include "tasks/task_texts.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

namespace {

namespace fs = std::filesystem;

using Row = std::pair<QString, QString>;  // action column, path column

// Paths below root that differ between two moments, by their kind, size and time.
std::map<std::string, std::string> Take(const fs::path& root) {
    // Keys are relative paths: the length of root plus one cuts off the slash as well, so
    // "<root>/old/deep" becomes "old/deep". Root must therefore come without a trailing slash.
    std::map<std::string, std::string> out;
    // A missing root gives an empty map, so a later look at the same root shows everything in it
    // as new.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const bool folder = e.is_directory();
        // Folders get a bare "d" without a time. Their time moves whenever an entry inside is
        // added or removed, which would report a folder as changed when only its contents were.
        out[e.path().native().substr(root.native().size() + 1)] =
            folder ? "d"
                   : std::to_string(e.file_size()) + "@" +
                         std::to_string(e.last_write_time().time_since_epoch().count());
    }
    return out;
}

}  // namespace

class RunPreviewTest : public QObject {
    Q_OBJECT

    FakeClock clock_;
    // The bridge, clock and file system stand above app_ because members are built in the order of
    // declaration and app_ is given all three.
    FakeBridge bridge_;
    LinuxFileSystem fs_;
    App app_{bridge_, clock_, fs_};
    TempDir dir_;

    // The reference is taken before the pointer moves into the queue. Moving a unique_ptr leaves
    // the run at its address, so the reference holds for as long as the queue keeps the run.
    QueuedRun& Analysed() {
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = dir_ / "s";
        t->Kuda = dir_ / "d";
        QueuedRun& ref = *t;
        app_.LisZapusk.push_back(std::move(t));
        std::string result;
        // There is no value to return for a failed analysis, so qFatal ends the whole program
        // instead of failing one test.
        if (!AnalizZadan(app_, ref, "", result)) qFatal("analysis failed: %s", result.c_str());
        return ref;
    }
    static std::vector<Row> Rows(const PlanModel& m) {
        std::vector<Row> rows;
        for (int r = 0; r < m.rowCount(); ++r)
            rows.push_back({m.index(r, PlanModel::kDeistvie).data().toString(),
                            m.index(r, PlanModel::kPut).data().toString()});
        return rows;
    }

  private slots:
    // Qt Test calls this before each test function. The test object, and with it dir_ and app_,
    // lives through all of them, so both trees are removed and built anew.
    void init() {
        fs::remove_all(dir_ / "s");
        fs::remove_all(dir_ / "d");
        dir_.Write("s/keep", "same");
        dir_.Write("d/s/keep", "same");
        // Equal text and equal times make "keep" the pair with nothing to do. Without the fixed
        // times the two files would carry the moments they were written.
        dir_.SetMtime("s/keep", 1700000000);
        dir_.SetMtime("d/s/keep", 1700000000);
        // This pair differs both ways: 13 bytes against 3, and a source written just now against a
        // copy dated back to 1600000000.
        dir_.Write("s/changed", "a longer text");
        dir_.Write("d/s/changed", "old");
        dir_.SetMtime("d/s/changed", 1600000000);
        dir_.Write("s/new/file", "12345");
        dir_.Write("s/line\nbreak", "x");
        dir_.Write("s/bad\xff", "y");
        // These two exist only in the destination, 4 bytes and 2 bytes long. The sorting test
        // relies on that difference in size.
        dir_.Write("d/s/thesis_part1.odt", "mine");
        dir_.Write("d/s/old/deep", "zz");
        app_.opt.PokPreduprOkn = true;
    }

    void listsWhatTheRunThenDoes() {
        QueuedRun& t = Analysed();
        RunPreview preview(app_, {&t}, app_.opt, nullptr);
        const PlanModel& m = *preview.model();
        QCOMPARE(m.rowCount(), t.kud + t.kei + t.kzm);
        // Row 0 is expected to be an entry that only the destination has, marked by its action
        // text and by a background of its own.
        const QString extra = m.index(0, PlanModel::kDeistvie).data().toString();
        QVERIFY(extra.endsWith(Q8(app_.strtab(kStrExtra))));
        QCOMPARE(m.index(0, PlanModel::kDeistvie).data(Qt::BackgroundRole).isValid(), true);
        std::set<std::string> listed;
        for (int r = 0; r < m.rowCount(); ++r)
            listed.insert(preview.plan().Path(m.Punkt(r)));
        // Names that are no UTF-8, or hold a line break, still show as one row each.
        QVERIFY(listed.contains("line\nbreak"));
        QVERIFY(listed.contains("bad\xff"));

        // The rows were collected above, before the run uses up t. The two snapshots enclose
        // nothing but the run itself, so each difference is its work.
        const auto before = Take(dir_ / "d/s");
        SyncZadan(app_, t, true, false);  // t is gone from here on
        const auto after = Take(dir_ / "d/s");
        // A path counts when it vanished, differs or appeared. "changed" goes from "3@…" to
        // "13@…", while "new" and "new/file" are both additions, so folders need rows of their own
        // too.
        std::set<std::string> changed;
        for (const auto& [path, what] : before)
            if (!after.contains(path) || after.at(path) != what) changed.insert(path);
        for (const auto& [path, what] : after)
            if (!before.contains(path)) changed.insert(path);
        QCOMPARE(changed, listed);
    }

    void sortingKeepsDeletionsFirst() {
        QueuedRun& t = Analysed();
        RunPreview preview(app_, {&t}, app_.opt, nullptr);
        PlanModel& m = *preview.model();
        // Scans once from the top: after the first row that is no deletion, a further deletion
        // breaks the grouping.
        const auto deletionsFirst = [&] {
            bool other = false;
            for (int r = 0; r < m.rowCount(); ++r) {
                const bool udalit = m.Punkt(r).act == Deistvie::Udalit;
                if (udalit && other) return false;
                other = other || !udalit;
            }
            return true;
        };
        for (int column : {PlanModel::kPut, PlanModel::kRazmer, PlanModel::kVremya}) {
            // Descending order is the harder case, because simply reversing the ascending rows
            // would put the deletions last.
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                m.sort(column, order);
                QVERIFY(deletionsFirst());
            }
        }
        // "changed" has 13 bytes in the source, yet it may not rise above the deletions. Size only
        // orders the rows within their group.
        m.sort(PlanModel::kRazmer, Qt::DescendingOrder);
        QCOMPARE(preview.plan().Path(m.Punkt(0)),
                 std::string("thesis_part1.odt"));  // 4 bytes before 2
        // Column -1 brings back the order of the plan. The addresses are compared, so the model
        // has to refer to the plan's own items and not to copies.
        m.sort(-1);
        QCOMPARE(&m.Punkt(0), &preview.plan()[0]);
        OchistOchered(app_);
    }

    // The settings page may change an option while the run waits for its answer: the preview
    // lists what the run will do, with the options it started with.
    void madeWithTheRunsOptions() {
        QueuedRun& t = Analysed();
        // A copy by value, taken before NeUdal is switched on, so it keeps the state the analysis
        // saw.
        const Options run = app_.opt;
        app_.opt.NeUdal = true;
        RunPreview preview(app_, {&t}, run, nullptr);
        app_.opt.NeUdal = false;
        // Guards the next check: with nothing counted in kud, the row count could match whichever
        // options were used.
        QVERIFY(t.kud > 0);
        QCOMPARE(preview.model()->rowCount(), t.kud + t.kei + t.kzm);
        OchistOchered(app_);
    }

    void questionOpensThePreviewAndStillAsks() {
        QueuedRun& t = Analysed();
        ScriptedDialogs dialogs;
        dialogs.openDetails = true;
        dialogs.answers = {Answer::No};
        QString title, copy;
        // Queued before the call because SprositZapusk blocks. The lambda runs inside the
        // preview's event loop, and reject() ends that loop so the question can go on. If no
        // preview is visible, title stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<RunPreview*>(w);
                if (!p || !p->isVisible()) continue;
                title = p->windowTitle();
                for (QLabel* l : p->findChildren<QLabel*>())
                    if (l->font().bold()) copy = l->text();
                p->reject();
            }
        });
        QVERIFY(!SprositZapusk(app_, dialogs, nullptr, "?", "caption", {&t}, app_.opt));
        QCOMPARE(dialogs.detailsLabel, QString::fromUtf8("Подробнее…"));
        QCOMPARE(title, dialogs.detailsLabel);
        QCOMPARE(copy, Q8(app_.strtab(kStrDestination) + ": " + (dir_ / "d/s")));
        // Opening the preview must not use up the question or ask it twice: one question is shown,
        // and its answer is still No.
        QCOMPARE(dialogs.shown.size(), std::size_t{1});
        OchistOchered(app_);
    }

    void sayWhenDeletionsGoToTheTrash() {
        QueuedRun& t = Analysed();
        for (bool trash : {false, true}) {
            app_.opt.UdalvKorzin = trash;
            RunPreview preview(app_, {&t}, app_.opt, nullptr);
            QCOMPARE(preview.findChild<QLabel*>("Label_Korzina") != nullptr, trash);
        }
        // app_ is shared by the tests, so the option is put back for those that follow.
        app_.opt.UdalvKorzin = false;
        OchistOchered(app_);
    }

    void copyIsShownWhereTheTaskIsEnteredAndRead() {
        AListZadan t;
        t.Otkuda = "/media/usb/Documents/";
        t.Kuda = "/home/me";
        // The last folder of the source, without its trailing slash, is appended to the
        // destination: "/media/usb/Documents/" into "/home/me" gives "/home/me/Documents".
        QCOMPARE(TekstKopii(app_, t), QString("/media/usb/Documents/  ->  /home/me/Documents"));
    }

  private:
    // Kept out of the private slots, since Qt Test would take a slot there for a test candidate.
    static QString Q8(const std::string& s) { return QString::fromUtf8(s); }
};

}  // namespace zd::test

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(zd::test::RunPreviewTest)
#include "run_preview_test.moc"

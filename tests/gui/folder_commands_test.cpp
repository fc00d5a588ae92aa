// The panes' folder commands and synchronising from the panes, on real temporary folders:
// create, rename, move, delete, count and clear with their questions and warnings; the
// synchronise buttons, drops and remembered synchronisations; the shared folder chooser.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "browser/path_edit.h"
#include "core/formatting.h"
#include "core/strtab.h"
#include "platform/faulty_filesystem.h"
#include "shell/sync_page.h"
#include "tasks/run_control.h"
#include "tests/gui/pane_nodes.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"
#include "ui/qstr.h"
#include "ui/qt_bridge.h"

namespace zd::test {

namespace fs = std::filesystem;

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, so every
// test gets a new folder, App and page. A test builds real folders, selects nodes, scripts the
// dialogs' replies and then calls a command directly or through a key, menu item, button or drop.
// Results are checked in three places: on disk, in the pane models and in the list of dialogs
// shown.
class FolderCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // From here on the order matters: bridge_ is built from dialogs_, app_ from bridge_, clock_
    // and fs_, run_ from app_, and page_ from app_, dialogs_ and run_.
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<QtBridge> bridge_;
    FaultyFileSystem fs_;  // refuses deletions on request
    std::unique_ptr<App> app_;
    std::unique_ptr<RunControl> run_;
    std::unique_ptr<SyncPage> page_;

    // This is the panes' first root, Root(pane, 0); the second, Root(pane, 1), is "/".
    std::string Home() const { return dir_->path() + "/home"; }
    FolderPane* Left() const { return page_->panes->TreeView1; }
    FolderPane* Right() const { return page_->panes->TreeView2; }
    FolderCommands& Commands() const { return *page_->commands; }

    // Expands the path's nodes below the home root, each listing done.
    static QPersistentModelIndex Open(FolderPane* pane, const std::string& below) {
        // The qualified name is needed, as this member hides the function of the same name in the
        // namespace. An empty path gives the root node itself. The result is persistent because
        // rows come and go while a test runs, which would leave a plain QModelIndex stale.
        return zd::test::Open(pane, Root(pane, 0), below);
    }
    static QModelIndex Child(FolderPane* pane, const QModelIndex& node, const std::string& name) {
        return zd::test::Child(pane, node, name);
    }
    // How many rows of the node are named so.
    static int Count(FolderPane* pane, const QModelIndex& node, const std::string& name) {
        // Child() finds a node but cannot tell one from two; counting shows whether a folder was
        // added twice, once by the command and once by the monitor.
        int n = 0;
        for (int row = 0; row < pane->Model()->rowCount(node); ++row)
            n += Bytes(pane->Model()->index(row, 0, node)) == name ? 1 : 0;
        return n;
    }
    // The texts of the warnings and questions shown so far.
    QStringList Shown() const {
        // The order is that of showing, so in the tests first() is usually the question and last()
        // the closing message or the refusal.
        QStringList texts;
        for (const auto& s : dialogs_->shown)
            texts << s.text;
        return texts;
    }
    // The entry must be one that has a text: a number past the end of the table gives an empty
    // string, and contains() is true for that whatever was shown.
    bool ShownWith(int entry) const { return Shown().join('|').contains(Q(app_->strtab(entry))); }
    // Lets queued monitor notifications arrive.
    static void Settle() { QTest::qWait(300); }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        // fs_ is a plain member that lives through all the tests, so a refusal set by one of them
        // would carry over into the next.
        fs_.Clear();
        dir_->Mkdir("home");
        // The roots are read from these two files instead of the machine's own, so they do not
        // depend on where the test runs: one ext4 file system at "/" and an fstab with nothing but
        // a comment.
        std::ofstream(dir_->path() + "/mountinfo")
            << "20 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda rw\n";
        std::ofstream(dir_->path() + "/fstab") << "# none\n";
        clock_ = std::make_unique<FakeClock>();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        bridge_ = std::make_unique<QtBridge>(*dialogs_);
        app_ = std::make_unique<App>(*bridge_, *clock_, fs_);
        run_ = std::make_unique<RunControl>(*app_);
        RootSources s;
        s.mountinfo = dir_->path() + "/mountinfo";
        s.fstab = dir_->path() + "/fstab";
        s.home = Home();
        s.user = "tester";
        page_ = std::make_unique<SyncPage>(*app_, *dialogs_, *run_, s);
        page_->resize(900, 600);
        page_->show();
        page_->panes->ZapolnitDiski();
        // With the controls off, Button_Copy1 does nothing and the delete item is disabled, so
        // each test starts with them on; the ones that need them off switch them off themselves.
        page_->EnableRunControls(true);
    }
    // The reverse of the order in init(), so that nothing outlives an object it was built from.
    // The temporary folder goes last, when no pane shows it any more.
    void cleanup() {
        page_.reset();
        run_.reset();
        app_.reset();
        bridge_.reset();
        dialogs_.reset();
        clock_.reset();
        dir_.reset();
    }

    void menuHasTheItemsInOrderWithTheirShortcuts() {
        QStringList names;
        for (QAction* a : page_->PopupMenu_Copy->actions())
            if (!a->isSeparator()) names << a->objectName();
        // The whole list is compared, so a new, renamed or moved item has to be entered here too.
        // A mismatch ends the test, which means the lookups by name below run only when these
        // names exist.
        QCOMPARE(names, QStringList({"PMT_PauseZadanVse", "PMT_PrervZadanVse", "PMT_SozdatPapka",
                                     "PMT_PerenamPapka", "PMT_PeremestPapka", "PMT_UdalPapka",
                                     "PMT_PoschitPapka", "PMT_OchistPapka", "PMT_PokCopySkrytiPap",
                                     "PMT_CopyOnlyFiles", "PMT_CopyRandonFiles", "PMT_NeUdal",
                                     "PMT_ZapomnSync"}));
        const auto key = [this](const char* name) {
            return page_->PopupMenu_Copy->findChild<QAction*>(name)->shortcut();
        };
        QCOMPARE(key("PMT_SozdatPapka"), QKeySequence(Qt::Key_F7));
        QCOMPARE(key("PMT_PerenamPapka"), QKeySequence(Qt::SHIFT | Qt::Key_F6));
        QCOMPARE(key("PMT_OchistPapka"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QVERIFY(!page_->PMT_ZapomnSync->isChecked());
        // A run holding the controls turns off rename, move, delete and dragging only.
        page_->EnableRunControls(false);
        QVERIFY(!page_->PopupMenu_Copy->findChild<QAction*>("PMT_UdalPapka")->isEnabled());
        QVERIFY(page_->PopupMenu_Copy->findChild<QAction*>("PMT_SozdatPapka")->isEnabled());
        QVERIFY(!Left()->dragEnabled());
    }

    // A shortcut acts on the pane with the keyboard focus, wherever the pointer rests, and the
    // question names the folder by its full path.
    void aShortcutActsOnTheFocusedPane() {
        dir_->Mkdir("home/one");
        dir_->Mkdir("home/two");
        // The two panes get different folders selected, so the path in the question tells which
        // pane the command took.
        Select(Left(), {Child(Left(), Open(Left(), ""), "one")});
        Select(Right(), {Child(Right(), Open(Right(), ""), "two")});
        // Qt delivers shortcuts and keyboard focus only in the active window, so the test waits
        // for activation before it sets the focus.
        QApplication::setActiveWindow(page_.get());
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        Left()->setFocus();
        // The pointer is put over the other pane: a command that went by the pointer would ask
        // about "two" instead of "one".
        QCursor::setPos(Right()->viewport()->mapToGlobal(QPoint(20, 20)));
        dialogs_->answers = {Answer::No};
        QTest::keyClick(Left(), Qt::Key_Delete);
        QCOMPARE(dialogs_->shown.size(), size_t{1});
        QVERIFY(
            Shown().first().contains(Q(app_->strtab(kMsgDeleteFolder) + ": " + Home() + "/one ?")));
        // With the focus in a path edit, no pane acts.
        dialogs_->shown.clear();
        // F7 is the shortcut of PMT_SozdatPapka, so if it reached a pane from here, a prompt for a
        // name would be recorded.
        page_->Edit_CopyBtn1->setFocus();
        QTest::keyClick(page_->Edit_CopyBtn1, Qt::Key_F7);
        QVERIFY(dialogs_->shown.empty());
        QVERIFY(fs::exists(Home() + "/one") && fs::exists(Home() + "/two"));
    }

    void theMenuActsOnThePaneItWasOpenedOn() {
        Select(Right(), {Open(Right(), "")});
        // Sending the signal opens the menu as a right click on this pane would. The menu has to
        // open without blocking, since the next lines trigger an item and hide it from the same
        // thread.
        emit Right()->customContextMenuRequested(QPoint(10, 10));
        dialogs_->texts = {"made"};
        page_->PopupMenu_Copy->findChild<QAction*>("PMT_SozdatPapka")->trigger();
        page_->PopupMenu_Copy->hide();
        QVERIFY(fs::is_directory(Home() + "/made"));
    }

    void createUnderAFolderShownInBothPanes() {
        dir_->Mkdir("home/Work/Old");
        const QPersistentModelIndex work = Open(Left(), "Work");
        const QPersistentModelIndex other = Open(Right(), "Work");
        Select(Left(), {work});
        // Blanks around the name are dropped: "  New  " makes the folder Work/New.
        dialogs_->texts = {"  New  "};
        Commands().NovayaPapka(Left());
        QVERIFY(fs::is_directory(Home() + "/Work/New"));
        QTRY_COMPARE(Count(Left(), work, "New"), 1);
        QTRY_COMPARE(Count(Right(), other, "New"), 1);
        Settle();  // the monitor's own report of the new folder adds nothing more
        // QTRY_COMPARE returns as soon as the count is 1 and would miss a second row arriving
        // later, so the count is taken once more after the wait.
        QCOMPARE(Count(Left(), work, "New"), 1);
        QCOMPARE(Count(Right(), other, "New"), 1);
    }

    void refusedNamesMakeNoFolderAndNoNode() {
        dir_->Mkdir("home/Work");
        const QPersistentModelIndex work = Open(Left(), "Work");
        // Empty (blanks only), "a/b", "..", ".": the warning says which names are not allowed.
        for (const char* name : {"  ", "a/b", "..", "."}) {
            Select(Left(), {work});
            dialogs_->shown.clear();
            dialogs_->texts = {name};
            Commands().NovayaPapka(Left());
            QVERIFY2(ShownWith(158) && ShownWith(kMsgNameNotAllowed), name);
            // A check for something that must not happen needs the full wait: without it the row
            // count would be 0 simply because no notification had arrived yet.
            Settle();
            QCOMPARE(Left()->Model()->rowCount(work), 0);
        }
        // Had "a/b" been taken as a path, "a" would have been made on the way to "b".
        QVERIFY(!fs::exists(Home() + "/Work/a"));
        // A file of that name is called a file.
        dir_->Write("home/Work/notes", "n");
        Select(Left(), {work});
        dialogs_->texts = {"notes"};
        Commands().NovayaPapka(Left());
        QVERIFY(Shown().last().contains(Q(app_->strtab(kMsgFileNameExists) + ": notes")));
        // Cancelled: nothing at all.
        dialogs_->texts = {QString()};
        dialogs_->shown.clear();
        Commands().NovayaPapka(Left());
        // The one entry is the prompt for the name itself. A null string means Cancel, while the
        // blanks above were an entered name and drew a warning.
        QCOMPARE(dialogs_->shown.size(), size_t{1});
    }

    void renameKeepsChildrenInBothPanesAndNeverReplaces() {
        dir_->Mkdir("home/Data/inner");
        dir_->Mkdir("home/Taken");
        const QPersistentModelIndex data = Open(Left(), "Data");
        // The folder is opened in this pane too, so that both have listed it before the rename and
        // both must carry the new name afterwards.
        Open(Right(), "Data");
        Select(Left(), {data});
        // The path edit points below the folder about to be renamed. The rename has to change that
        // part of the path and keep the rest: home/Data/inner becomes home/data/inner.
        page_->Edit_CopyBtn2->setText(Q(Home() + "/Data/inner"));
        dialogs_->texts = {"data"};  // letter case only: another name here
        Commands().PereimenovatPapku(Left());
        QVERIFY(fs::is_directory(Home() + "/data/inner"));
        QCOMPARE(page_->Edit_CopyBtn2->text(), Q(Home() + "/data/inner"));
        for (FolderPane* pane : {Left(), Right()}) {
            QTRY_VERIFY(Child(pane, Root(pane, 0), "data").isValid());
            QVERIFY(!Child(pane, Root(pane, 0), "Data").isValid());
            const QPersistentModelIndex node = Open(pane, "data");
            QVERIFY(Child(pane, node, "inner").isValid());
        }
        Select(Left(), {Child(Left(), Root(Left(), 0), "data")});
        // "Taken" is an empty folder, and rename() on POSIX systems replaces an empty destination
        // folder without an error. The command therefore has to find the existing name itself; the
        // checks below show that neither folder changed.
        dialogs_->texts = {"Taken"};
        Commands().PereimenovatPapku(Left());
        QVERIFY(ShownWith(154));
        QVERIFY(fs::is_directory(Home() + "/data/inner"));
        QVERIFY(fs::is_empty(Home() + "/Taken"));
        // A root gets no new name: no dialog at all.
        dialogs_->shown.clear();
        // Root(Left(), 0) is the home folder as a root of the tree, not as a child of some node.
        Select(Left(), {Root(Left(), 0)});
        Commands().PereimenovatPapku(Left());
        QVERIFY(dialogs_->shown.empty());
    }

    void moveOfThreeStopsAtTheOneThatExistsInTheDestination() {
        for (const char* f : {"home/src/A/x", "home/src/B", "home/src/C", "home/dst/B"})
            dir_->Mkdir(f);
        const QPersistentModelIndex src = Open(Left(), "src");
        // The folders are taken in the order A, B, C, and only B has a namesake in dst. A is moved
        // with its contents, B stops the command, and C is never reached.
        Select(Left(), {Child(Left(), src, "A"), Child(Left(), src, "B"), Child(Left(), src, "C")});
        page_->Edit_CopyBtn2->setText(Q(Home() + "/dst"));
        Commands().PeremestitPapki(Left());
        QVERIFY(ShownWith(164));
        QVERIFY(Shown().last().contains(Q(app_->strtab(kMsgFolderExists)) + ": B"));
        QVERIFY(fs::is_directory(Home() + "/dst/A/x"));
        QVERIFY(!fs::exists(Home() + "/src/A"));
        // C stays although its name is free in dst: the command stops at B rather than skipping
        // it, and the earlier move of A is not undone.
        QVERIFY(fs::exists(Home() + "/src/B") && fs::exists(Home() + "/src/C"));
        QTRY_VERIFY(!Child(Left(), src, "A").isValid());
        QVERIFY(Child(Left(), src, "B").isValid());
    }

    void moveIntoItselfOrToAMissingFolderIsRefused() {
        dir_->Mkdir("home/src/A/inner");
        const QPersistentModelIndex src = Open(Left(), "src");
        for (const std::string& dest :
             {Home() + "/src/A/inner", Home() + "/src/A", Home() + "/none", std::string()}) {
            // The four rounds try a folder inside A, A itself, a path that does not exist and an
            // empty path. Selection and shown dialogs are set anew each time, so a round sees only
            // its own message.
            Select(Left(), {Child(Left(), src, "A")});
            dialogs_->shown.clear();
            page_->Edit_CopyBtn2->setText(Q(dest));
            Commands().PeremestitPapki(Left());
            // Into itself is said as such; a missing destination as missing.
            const bool inside = dest.starts_with(Home() + "/src/A");
            // A message about moving into itself names both ends, a missing destination only the
            // destination; for the empty path nothing follows the colon.
            const std::string said =
                inside ? app_->strtab(kMsgMoveIntoItself) + ": " + Home() + "/src/A  ->  " + dest
                       : app_->strtab(kMsgNoDestinationFolder) + ": " + dest;
            QVERIFY2(Shown().last().contains(Q(said)), dest.c_str());
            QVERIFY(fs::is_directory(Home() + "/src/A/inner"));
        }
    }

    void deleteAnsweredNoDeletesNothingButClearsSelectionAndEdit() {
        dir_->Mkdir("home/one");
        dir_->Mkdir("home/two");
        const QPersistentModelIndex home = Open(Left(), "");
        Select(Left(), {Child(Left(), home, "one"), Child(Left(), home, "two")});
        page_->Edit_CopyBtn1->setText("something");
        dialogs_->answers = {Answer::No};
        Commands().UdalitPapki(Left());
        // With several folders selected the question gives their number instead of a path, here ":
        // 2".
        QVERIFY(Shown().last().contains(Q(app_->strtab(kMsgDeleteFolders)) + ": 2"));
        QVERIFY(fs::exists(Home() + "/one") && fs::exists(Home() + "/two"));
        // Answering No still drops the selection and empties the path edit, so a second press of
        // Delete cannot act on the same folders.
        QVERIFY(Left()->SelectedNodes().empty());
        QVERIFY(page_->Edit_CopyBtn1->text().isEmpty());
        // Yes: both go, with their nodes in both panes.
        Open(Right(), "");
        Select(Left(), {Child(Left(), home, "one"), Child(Left(), home, "two")});
        // The only scripted answer, No, was used up above. A question without a scripted answer
        // counts as agreed to, which the other tests rely on when they set no answers.
        Commands().UdalitPapki(Left());
        QVERIFY(!fs::exists(Home() + "/one") && !fs::exists(Home() + "/two"));
        QTRY_VERIFY(!Child(Right(), Root(Right(), 0), "one").isValid());
        QTRY_COMPARE(Left()->Model()->rowCount(home), 0);
    }

    void aFolderRemovedWhileTheQuestionIsOpenCrashesNothing() {
        dir_->Mkdir("home/gone/deep");
        const QPersistentModelIndex gone = Open(Left(), "gone");
        Select(Left(), {gone});
        // The hook runs while the question is open, between the moment the command reads the
        // selection and the moment it acts. After it neither the folder nor its node exists, so a
        // command that kept plain model indexes across the question would use dead ones.
        dialogs_->whileShown = [this] {
            fs::remove_all(Home() + "/gone");
            Settle();  // the live refresh deletes the node meanwhile
        };
        Commands().UdalitPapki(Left());
        QTRY_VERIFY(!Child(Left(), Root(Left(), 0), "gone").isValid());
    }

    void deleteAndClearOfARootDoNothing() {
        dir_->Write("home/file", "x");
        for (int root : {0, 1}) {  // the home folder and "/"
            // All three commands share one signature, so a pointer to member runs the same checks
            // for each of them on both roots.
            for (auto command : {&FolderCommands::UdalitPapki, &FolderCommands::OchistitPapki,
                                 &FolderCommands::PeremestitPapki}) {
                Select(Left(), {Root(Left(), root)});
                dialogs_->shown.clear();
                // An existing folder as the destination, so that a refused move is due to the root
                // being selected and not to a missing destination.
                page_->Edit_CopyBtn2->setText(Q(dir_->path()));
                (Commands().*command)(Left());
                // Refused, saying which folder and why.
                QCOMPARE(dialogs_->shown.size(), size_t{1});
                QVERIFY(Shown().last().contains(Q(app_->strtab(kMsgProtectedFolder) + ": " +
                                                  Left()->PutUzla(Root(Left(), root)))));
            }
        }
        // The parent of the home folder holds it: refused too.
        dir_->Mkdir("home/Docs");
        // Reaches the temporary folder through the "/" root. relative_path() drops the leading
        // slash, because Open() wants the path below the root: "/tmp/x" becomes "tmp/x".
        const QPersistentModelIndex node = zd::test::Open(
            Left(), Root(Left(), 1), fs::path(dir_->path()).relative_path().string());
        QVERIFY(node.isValid());
        Select(Left(), {node});
        dialogs_->shown.clear();
        Commands().UdalitPapki(Left());
        QVERIFY(ShownWith(kMsgProtectedFolder));
        // Entry 150 belongs to the question before a deletion; the refusal has to come first,
        // without asking anything.
        QVERIFY(!ShownWith(150));
        QVERIFY(fs::exists(Home() + "/file"));
    }

    void clearKeepsTheFolderAndWhatASymlinkPointsTo() {
        dir_->Write("outside/keep", "k");
        dir_->Write("home/Full/f", "1");
        dir_->Write("home/Full/sub/g", "2");
        ::symlink((dir_->path() + "/outside").c_str(), (Home() + "/Full/link").c_str());
        const QPersistentModelIndex full = Open(Left(), "Full");
        const QPersistentModelIndex other = Open(Right(), "Full");
        // "Full" now holds a file, a subfolder with a file and a symbolic link to a folder
        // outside. Clearing must remove the link itself and not go through it, which the file
        // "keep" shows.
        Select(Left(), {full});
        Commands().OchistitPapki(Left());
        QVERIFY(ShownWith(166));
        QVERIFY(fs::is_directory(Home() + "/Full"));
        QVERIFY(fs::is_empty(Home() + "/Full"));
        QCOMPARE(ReadAll(dir_->path() + "/outside/keep"), std::string("k"));
        for (auto [pane, node] : {std::pair{Left(), full}, {Right(), other}}) {
            QVERIFY(!pane->isExpanded(node));
            QCOMPARE(pane->Model()->rowCount(node), 0);
            // The button that expands the node may go later than its rows, so only this check
            // waits.
            QTRY_VERIFY(!HasButton(pane, node));
        }
    }

    void countOfThreeFoldersShowsTheSumEvenWithWarningsOff() {
        dir_->Write("home/a/f", std::string(1000, 'a'));
        dir_->Write("home/b/f", std::string(2000, 'b'));
        dir_->Write("home/c/deep/f", std::string(3000, 'c'));
        const QPersistentModelIndex home = Open(Left(), "");
        Select(Left(),
               {Child(Left(), home, "a"), Child(Left(), home, "b"), Child(Left(), home, "c")});
        // The sum is the result the user asked for and not a warning, so it is shown even with
        // this option off.
        app_->opt.PokPreduprOkn = false;
        Commands().PoschitatPapki(Left());
        QCOMPARE(dialogs_->shown.size(), size_t{1});
        QVERIFY(Shown().last().contains(Q(app_->strtab(kStrFolderSizes))));
        // 1000 + 2000 + 3000 = 6000 bytes; the last part lies one level deeper, in c/deep, so
        // subfolders are counted too.
        QVERIFY(Shown().last().contains(Q(FormatRazmer(*app_, 6000))));
        // A root is measured as the folder it is (hidden folders are not entered).
        dir_->Write("home/.hidden/f", std::string(500, 'h'));
        Select(Left(), {Root(Left(), 0)});
        Commands().PoschitatPapki(Left());
        QCOMPARE(dialogs_->shown.size(), size_t{2});
        // Still 6000: the 500 bytes in home/.hidden would make it 6500. The line break and padding
        // in front tie the match to the start of a line.
        QVERIFY(Shown().last().contains(Q("\n" + kPad15 + FormatRazmer(*app_, 6000))));
    }

    // "/" takes a while: a window shows the count so far, and ending it shows no result.
    void aLongCountShowsItsProgressAndEndsWhenAsked() {
        Select(Left(), {Root(Left(), 1)});
        bool seen = false;
        QTimer look;
        // The command counts on this thread, so the timer fires only when the command lets events
        // through. Each tick looks for the window by its object name, and once it is visible
        // presses its button, which ends the count.
        connect(&look, &QTimer::timeout, [&] {
            auto* window = page_->findChild<QProgressDialog*>("MeasureProgress");
            if (!window || !window->isVisible()) return;
            seen = true;
            window->findChild<QPushButton*>()->click();
        });
        look.start(20);
        Commands().PoschitatPapki(Left());
        // On a small or cached file system the count may finish before the window appears; there
        // is then nothing to end, and the test is skipped instead of failed.
        if (!seen) QSKIP("the whole root file system was counted before its window showed");
        QVERIFY(dialogs_->shown.empty());
    }

    void aTrashThatRefusesLeavesTheFolderAndSaysSo() {
        dir_->Mkdir("home/vol");
        TmpfsMount tmpfs(Home() + "/vol");
        // Mounting needs rights that an ordinary user usually lacks.
        if (!tmpfs.ok()) QSKIP("cannot mount a tmpfs");
        // Written after the mount, so that it lies on the tmpfs; a file written earlier would be
        // hidden beneath it.
        dir_->Write("home/vol/Keep/f", "x");
        const QPersistentModelIndex vol = Open(Left(), "vol");
        app_->opt.UdalvKorzin = true;
        Select(Left(), {Child(Left(), vol, "Keep")});
        Commands().UdalitPapki(Left());
        // When the trash refuses, the folder has to stay: the command must not fall back to
        // deleting it for good, since the question never spoke of that.
        QVERIFY(fs::exists(Home() + "/vol/Keep/f"));
        Settle();
        QVERIFY(Child(Left(), vol, "Keep").isValid());
        QVERIFY(Shown().last().contains(
            Q(app_->strtab(kMsgFilesNotDeleted) + ": " + Home() + "/vol/Keep")));
        QVERIFY(!ShownWith(kMsgPermanentDeletion));  // to the trash: it can be undone
    }

    // Without the trash the question says the deletion is permanent, and it is asked even with
    // warning windows off; the trash's own question may be skipped with them.
    void aPermanentDeletionIsAlwaysAsked() {
        dir_->Write("home/Keep/f", "x");
        dir_->Write("home/Full/f", "x");
        const QPersistentModelIndex home = Open(Left(), "");
        app_->opt.PokPreduprOkn = false;
        for (auto command : {&FolderCommands::UdalitPapki, &FolderCommands::OchistitPapki}) {
            Select(Left(), {Child(Left(), home, "Keep"), Child(Left(), home, "Full")});
            dialogs_->shown.clear();
            // Set in every round, because an answer is used up by the question it replies to.
            dialogs_->answers = {Answer::No};
            (Commands().*command)(Left());
            // One question covers both selected folders and names each by its full path.
            QCOMPARE(dialogs_->shown.size(), size_t{1});
            QVERIFY(ShownWith(kMsgPermanentDeletion));
            QVERIFY(Shown().first().contains(Q(Home() + "/Keep")));
            QVERIFY(Shown().first().contains(Q(Home() + "/Full")));
            QVERIFY(fs::exists(Home() + "/Keep/f") && fs::exists(Home() + "/Full/f"));
        }
        app_->opt.PokPreduprOkn = true;
        app_->opt.UdalvKorzin = true;
        Select(Left(), {Child(Left(), home, "Keep")});
        dialogs_->shown.clear();
        dialogs_->answers = {Answer::No};
        Commands().UdalitPapki(Left());
        // With the trash on, the same command asks entry 150 and must not call the deletion
        // permanent.
        QVERIFY(ShownWith(150));
        QVERIFY(!ShownWith(kMsgPermanentDeletion));
    }

    // A deletion the system refuses says which folder and the system's reason.
    void aRefusedDeletionSaysWhy() {
        dir_->Write("home/Locked/inner/f", "x");
        const QModelIndex locked = Child(Left(), Open(Left(), ""), "Locked");
        // The refusal is set for the name "f", two levels below the selected folder, yet the
        // message has to name the folder the user chose.
        fs_.RefuseRemoval("f");
        Select(Left(), {locked});
        Commands().UdalitPapki(Left());
        QVERIFY(fs::exists(Home() + "/Locked/inner/f"));
        QVERIFY(Shown().last().contains(
            Q(app_->strtab(kMsgFilesNotDeleted) + ": " + Home() + "/Locked")));
        // The expected reason comes from the same library call that words system errors, so the
        // check does not depend on the wording of one system.
        QVERIFY(Shown().last().contains(Q(std::generic_category().message(ENOTEMPTY))));
    }

    void theSynchroniseButtonNeedsBothFoldersAndASafePair() {
        dir_->Write("home/src/f", "data");
        dir_->Mkdir("home/dst");
        dir_->Mkdir("home/src/inner");
        // A missing folder: nothing at all. A pair the run would refuse (its copy would be the
        // source, lie in it or hold it): the run's own reason, with the pair.
        for (const auto& [s, d, refused] : {std::tuple{Home() + "/src", Home() + "/none", false},
                                            {std::string("/"), Home() + "/dst", true},
                                            {Home() + "/src", Home() + "/src/inner", true},
                                            {Home() + "/dst", Home(), true}}) {
            // A copy lands in the destination under the source's own name. For src into src/inner
            // that is src/inner/src, inside its source; for dst into the home folder it is
            // home/dst, the source itself.
            dialogs_->shown.clear();
            page_->Edit_CopyBtn1->setText(Q(s));
            page_->Edit_CopyBtn2->setText(Q(d));
            page_->Button_Copy1->click();
            QCOMPARE(dialogs_->shown.size(), size_t{refused ? 1u : 0u});
            if (refused)
                QVERIFY(Shown().first().contains(Q(app_->strtab(kMsgCopyIntoItself) + ": ")) &&
                        Shown().first().contains(Q(TekstPuti(s, d, true))));
            // A refused pair leaves no history row, as no run was started.
            QVERIFY(app_->LisZadany.empty());
        }
        dialogs_->shown.clear();
        page_->Edit_CopyBtn1->setText(Q(Home() + "/src"));
        page_->Edit_CopyBtn2->setText(Q(Home() + "/dst"));
        // Not while a run holds the run controls.
        page_->EnableRunControls(false);
        // The pair is valid by now, so the silence comes from the run controls alone; the same
        // click after they are turned on starts the run.
        page_->Button_Copy1->click();
        QVERIFY(dialogs_->shown.empty());
        page_->EnableRunControls(true);
        page_->Button_Copy1->click();
        QVERIFY(Shown().first().contains(Q(app_->strtab(kStrRunTask))));
        QVERIFY(Shown().first().contains(Q(TekstPuti(Home() + "/src", Home() + "/dst", true))));
        // The source folder itself is copied, not just its contents, hence dst/src/f and not
        // dst/f.
        QCOMPARE(ReadAll(Home() + "/dst/src/f"), std::string("data"));
        QCOMPARE(app_->LisZadany.size(), size_t{1});
        QVERIFY(app_->LisZadan.empty());  // the buttons never remember a pair
    }

    // The question and the closing message put the left pane's path first, the arrow pointing
    // the way the run copies; the history row names the source first, as every run's row does.
    // The labels before the path edits say which side is the source of the pair chosen last.
    void bothSynchroniseButtonsNameTheirDirection() {
        dir_->Write("home/L/l", "left");
        dir_->Write("home/R/r", "right");
        page_->Edit_CopyBtn1->setText(Q(Home() + "/L"));
        page_->Edit_CopyBtn2->setText(Q(Home() + "/R"));
        const QString from = QStringLiteral("Откуда"), to = QStringLiteral("Куда");
        QCOMPARE(page_->Label_Copy1->text(), from);
        QCOMPARE(page_->Label_Copy2->text(), to);
        const QString leftward = Q(Home() + "/L  <-  " + Home() + "/R");
        const QString rightward = Q(Home() + "/L  ->  " + Home() + "/R");
        // Each row holds the button, the pair as the dialogs show it, the start of the history row
        // and the left label expected afterwards. Button_Copy2 comes first because the labels
        // already read left to right: it has to swap them, and Button_Copy1 has to swap them back.
        for (auto [button, pair, row, leftLabel] :
             {std::tuple{page_->Button_Copy2, leftward, Q(Home() + "/R  ->  " + Home() + "/L"), to},
              {page_->Button_Copy1, rightward, rightward, from}}) {
            dialogs_->shown.clear();
            button->click();
            QVERIFY(Shown().first().contains(pair));
            QVERIFY(Shown().last().contains(pair));
            // Only the start is compared, as the history row goes on after the pair. For
            // Button_Copy2 it reads "R -> L" while the dialogs show "L <- R".
            QVERIFY2(Q(app_->LisZadany.back()->Puti).startsWith(row),
                     app_->LisZadany.back()->Puti.c_str());
            QCOMPARE(page_->Label_Copy1->text(), leftLabel);
            QCOMPARE(page_->Label_Copy2->text(), leftLabel == from ? to : from);
        }
        // Each button's hint says the way it copies.
        QCOMPARE(page_->CopyHint(page_->Button_Copy1),
                 page_->Button_Copy1->toolTip() + "\n " + rightward + " ");
        QCOMPARE(page_->CopyHint(page_->Button_Copy2),
                 page_->Button_Copy2->toolTip() + "\n " + leftward + " ");
        QCOMPARE(ReadAll(Home() + "/L/R/r"), std::string("right"));
        QCOMPARE(ReadAll(Home() + "/R/L/l"), std::string("left"));
    }

    // The panes take every pair the run takes: a folder dropped onto a folder that holds it
    // goes beside itself (~/Docs/Work onto ~ makes ~/Work).
    void aFolderDroppedOntoAFolderAboveItIsMirroredBesideIt() {
        dir_->Write("home/Docs/Work/f", "w");
        const QPersistentModelIndex docs = Open(Right(), "Docs");
        const QModelIndex root = Root(Left(), 0);
        Select(Right(), {Child(Right(), docs, "Work")});
        // The arguments are the pane dragged from, the drop point in the target pane's viewport
        // and the target pane. The centre of the root's row makes the home folder the destination.
        page_->sync->BrositPapki(Right(), Left()->visualRect(root).center(), Left());
        QVERIFY(!ShownWith(122));
        QCOMPARE(ReadAll(Home() + "/Work/f"), std::string("w"));
        // Dragged from the right pane: the right side is the source now.
        QCOMPARE(page_->Label_Copy2->text(), QStringLiteral("Откуда"));
        QCOMPARE(page_->Label_Copy1->text(), QStringLiteral("Куда"));
        // The last argument of TekstPuti is false here, where the source is in the right pane, and
        // true in the tests that copy from the left one.
        QVERIFY(Shown().first().contains(
            Q(TekstPuti(Home() + "/Docs/Work", Left()->PutUzla(root), false))));
        // Dropped onto its own subfolder it is refused, with the run's reason.
        dir_->Mkdir("home/Docs/Work/sub");
        const QPersistentModelIndex work = Open(Left(), "Docs/Work");
        // The drop point below is taken from the row of "sub", and a row that is not shown yet has
        // an empty rectangle, so the listing must have arrived first.
        QTRY_VERIFY(Child(Left(), work, "sub").isValid());
        dialogs_->shown.clear();
        Select(Right(), {Child(Right(), docs, "Work")});
        page_->sync->BrositPapki(Right(), Left()->visualRect(Child(Left(), work, "sub")).center(),
                                 Left());
        QVERIFY(ShownWith(122));
        QVERIFY(!fs::exists(Home() + "/Docs/Work/sub/Work"));
    }

    void aDropOfOneFolderQueuesOneRunAddsTheChildAndRemembersIt() {
        dir_->Write("home/src/A/f", "data");
        dir_->Mkdir("home/dst/other");
        const QPersistentModelIndex src = Open(Left(), "src");
        const QPersistentModelIndex dst = Child(Right(), Open(Right(), ""), "dst");
        // The drop goes onto a node that is still closed, so its child has not been listed
        // beforehand.
        QVERIFY(!Right()->isExpanded(dst));
        Select(Left(), {Child(Left(), src, "A")});
        // Ticked, a drop also adds a task to LisZadan;
        // aDropOfThreeAsksOnlyTheRunQuestionAndQueuesEachExistingPair leaves it unticked and finds
        // that list empty.
        page_->PMT_ZapomnSync->setChecked(true);
        int added = 0;
        connect(page_->sync, &PaneSync::taskAdded, [&added] { ++added; });
        page_->sync->BrositPapki(Left(), Right()->visualRect(dst).center(), Right());
        QCOMPARE(ReadAll(Home() + "/dst/A/f"), std::string("data"));
        QCOMPARE(app_->LisZadany.size(), size_t{1});
        // The edit of the target side gets the folder dropped onto, not the new copy dst/A inside
        // it; the source edit gets the dragged folder.
        QCOMPARE(page_->Edit_CopyBtn2->text(), Q(Home() + "/dst"));
        QCOMPARE(page_->Edit_CopyBtn1->text(), Q(Home() + "/src/A"));
        QVERIFY(Open(Right(), "dst").isValid());
        QVERIFY(Child(Right(), dst, "A").isValid());
        // Remembered: a daily task one minute before now.
        QCOMPARE(app_->LisZadan.size(), size_t{1});
        QCOMPARE(added, 1);
        const AListZadan& t = *app_->LisZadan.front();
        QCOMPARE(t.Otkuda, Home() + "/src/A");
        QCOMPARE(t.Kuda, Home() + "/dst");
        for (bool day : t.DnNedel)
            QVERIFY(day);
        // The clock counts in days, so the fraction is the time of day. At noon it is 0.5, and a
        // task at 11:59 has 0.499306; the difference times 86400 is 60 seconds, checked to within
        // one second.
        const double now = clock_->Now() - std::floor(clock_->Now());
        QVERIFY(std::abs((now - t.Time) * 86400 - 60) < 1);
        QVERIFY(app_->run.DannyeIzmeneny);
    }

    void aDropOfThreeAsksOnlyTheRunQuestionAndQueuesEachExistingPair() {
        for (const char* f : {"home/src/A/f", "home/src/B/f", "home/src/C/f"})
            dir_->Write(f, "x");
        dir_->Mkdir("home/dst");
        const QPersistentModelIndex src = Open(Left(), "src");
        const QPersistentModelIndex dst = Child(Right(), Open(Right(), ""), "dst");
        Select(Left(), {Child(Left(), src, "A"), Child(Left(), src, "B"), Child(Left(), src, "C")});
        // The node is still selected when its folder goes, so the drop itself has to notice that B
        // no longer exists and leave it out without stopping A and C.
        fs::remove_all(Home() + "/src/B");  // gone before the drop: no entry for it
        page_->sync->BrositPapki(Left(), Right()->visualRect(dst).center(), Right());
        QVERIFY(!ShownWith(63));
        QVERIFY(Shown().first().contains(Q(app_->strtab(kStrFound))));  // the run queue's summary
        QVERIFY(fs::exists(Home() + "/dst/A/f") && fs::exists(Home() + "/dst/C/f"));
        // One history row each for A and C, and none for B.
        QCOMPARE(app_->LisZadany.size(), size_t{2});
        // With several folders dropped, the path edit ends up with the last of them.
        QCOMPARE(page_->Edit_CopyBtn1->text(), Q(Home() + "/src/C"));
        QVERIFY(app_->LisZadan.empty());               // PMT_ZapomnSync unticked
        QCOMPARE(Right()->Model()->rowCount(dst), 0);  // nothing opens it
    }

    void oneChooserForEveryButtonCancelledChangesNothing() {
        page_->Edit_CopyBtn1->setText("kept");
        // An empty optional means the chooser was cancelled: the edit keeps its text and
        // DannyeIzmeneny stays false.
        dialogs_->folders = {std::nullopt};
        page_->Button_CopyBtn1->click();
        QCOMPARE(page_->Edit_CopyBtn1->text(), QString("kept"));
        QVERIFY(!app_->run.DannyeIzmeneny);
        // The chosen path keeps its bytes, even those that are not UTF-8.
        const std::string odd = Home() + "/Docs\xff";
        dialogs_->folders = {odd};
        page_->Button_CopyBtn2->click();
        // The byte 0xFF cannot occur in UTF-8, so a plain conversion to text and back could
        // replace it. PathText has to return exactly the bytes chosen. The folder need not exist,
        // as the chooser's reply is scripted.
        QCOMPARE(PathText(page_->Edit_CopyBtn2), odd);
        QVERIFY(app_->run.DannyeIzmeneny);
        QCOMPARE(dialogs_->shown.back().caption, Q(app_->strtab(kStrChooseFolder)));
    }
};

}  // namespace zd::test

// Creates the QApplication the widgets need and runs the slots. The class with Q_OBJECT is
// declared in a .cpp file, so its generated moc code has to be included after it; without that the
// program would not link.
QTEST_MAIN(zd::test::FolderCommandsTest)
#include "folder_commands_test.moc"

// The folder panes on real temporary folders: nodes and paths, listing in name order, the live
// refresh through the folder lister, a folder shown under two roots, volumes that come and go,
// and the page's edits and splitter.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSplitter>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "browser/folder_panes.h"
#include "shell/main_window.h"
#include "shell/sync_page.h"
#include "tasks/run_control.h"
#include "tests/gui/pane_nodes.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"
#include "tests/support/test_mounts.h"

namespace zd::test {

namespace {

// Builds one line in the layout of the kernel's mountinfo. With 30, "/media/tester/USB" and "vfat"
// it gives "30 1 8:1 / /media/tester/USB rw,relatime shared:1 - vfat /dev/sdx rw". The point goes
// in as it is, so a name with a space would need mountinfo's octal escape from the caller.
std::string MountLine(int id, const std::string& point, const std::string& type) {
    return std::to_string(id) + " 1 8:1 / " + point + " rw,relatime shared:1 - " + type +
           " /dev/sdx rw\n";
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so tests share no folders or
// panes. Changes that come through disk events are awaited with the QTRY_ macros, which keep the
// event loop running; plain QCOMPARE and QVERIFY are for what must hold at once.
class FolderPanesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    // Parent of both edits and of the panes, so resetting it deletes them too; the raw pointers
    // below are good only while it lives.
    std::unique_ptr<QWidget> hosts_;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    FolderPanes* panes_ = nullptr;
    // The panes read this through a lambda, so a test can flip it after they are built.
    bool showHidden_ = false;

    std::string Home() const { return dir_->path() + "/home"; }
    // Points the panes at mount tables inside the temporary folder, so the expected roots don't
    // depend on what the machine has mounted. The user name matters for volumes under /media:
    // those of "tester" are expected, those of another user are not.
    RootSources Sources() const {
        RootSources s;
        s.mountinfo = dir_->path() + "/mountinfo";
        s.fstab = dir_->path() + "/fstab";
        s.home = Home();
        s.user = "tester";
        return s;
    }
    // Replaces the whole table: opening the stream truncates the file, so the points given are all
    // the volumes there are, and an empty list leaves only / and /proc. Once the panes are filled,
    // a test must call volumes->Reread() for the new table to show.
    void WriteMounts(const std::vector<std::string>& points) {
        std::ofstream out(dir_->path() + "/mountinfo");
        out << MountLine(20, "/", "ext4") << MountLine(21, "/proc", "proc");
        int id = 30;
        for (const std::string& p : points)
            out << MountLine(id++, p, "vfat");
    }
    // Home is the first root, so row 0 holds whatever volumes come and go after it.
    static QModelIndex HomeRoot(const FolderPane* pane) { return Root(pane, 0); }
    // Shows the pane on screen, so that it can be clicked and typed into.
    void ShowPane(FolderPane* pane) {
        // The host has no layout, so both it and the pane are sized by hand. The host must be the
        // one shown, as a child widget is not visible before its parent.
        hosts_->resize(400, 400);
        pane->resize(400, 400);
        hosts_->show();
        QVERIFY(QTest::qWaitForWindowExposed(hosts_.get()));
    }

  private slots:
    // The home folder and both tables have to exist before ZapolnitDiski() fills the roots from
    // them.
    void init() {
        dir_ = std::make_unique<TempDir>();
        dir_->Mkdir("home");
        WriteMounts({"/media/tester/USB"});
        std::ofstream(dir_->path() + "/fstab") << "# none\n";
        hosts_ = std::make_unique<QWidget>();
        edit1_ = new QLineEdit(hosts_.get());
        edit2_ = new QLineEdit(hosts_.get());
        showHidden_ = false;
        // Each pane is paired with its own edit: TreeView1 writes edit1_ and TreeView2 writes
        // edit2_.
        panes_ = new FolderPanes([this] { return showHidden_; }, {hosts_.get(), edit1_},
                                 {hosts_.get(), edit2_}, Sources(), hosts_.get());
        panes_->ZapolnitDiski();
    }
    // The panes go before the folder they watch, so removing the temporary files sends no changes
    // to live models. A test that has already reset hosts_ itself does no harm, as resetting an
    // empty pointer does nothing.
    void cleanup() {
        hosts_.reset();
        dir_.reset();
    }

    void rootsAreHomeRootAndUserVolumes() {
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Children(pane, {}), QStringList({"home", "/", "USB"}));
        FolderPane* pane = panes_->TreeView1;
        // A root's path ends in a slash, and "/" is not doubled; nodes further down have no slash
        // at the end.
        QCOMPARE(pane->PutUzla(Root(pane, 0)), Home() + "/");
        QCOMPARE(pane->PutUzla(Root(pane, 1)), std::string("/"));
        // The test never makes this volume's folder, so the button must not depend on finding
        // subfolders there.
        QVERIFY(HasButton(pane, Root(pane, 2)));
    }

    void pathsAndNodesMatchExactly() {
        dir_->Mkdir("home/Docs/Папка");
        dir_->Mkdir("home/docs");
        FolderPane* pane = panes_->TreeView1;
        // Docs and docs lie side by side, so a lookup that ignored letter case would show up as a
        // wrong count or a wrong node.
        const QPersistentModelIndex deep = Open(pane, HomeRoot(pane), "Docs/Папка");
        QVERIFY(deep.isValid());
        QCOMPARE(pane->PutUzla(deep), Home() + "/Docs/Папка");
        // Paths are matched by exact bytes: one slash at the end is allowed, while other letter
        // case, a doubled slash or an empty path finds nothing. Counts stop at 1 because the "/"
        // root is not expanded; otherwise the same folder would be found there as well.
        const std::pair<std::string, std::size_t> cases[] = {
            {Home() + "/Docs/Папка", 1},
            {Home() + "/Docs/Папка/", 1},
            {Home() + "/Docs/папка", 0},
            {Home() + "/DOCS/Папка", 0},
            {Home() + "//Docs/Папка", 0},
            {Home() + "/Docs//Папка", 0},
            {Home(), 1},
            {"", 0},
        };
        for (const auto& [path, count] : cases)
            QVERIFY2(pane->NaitiUzel(path).size() == count, path.c_str());
        QCOMPARE(pane->NaitiUzel(Home() + "/docs").front().data().toString(), QString("docs"));
    }

    // Names as a file manager orders them; folder links shown and marked; the hidden rule as
    // the option says when a folder is listed.
    void listingFollowsHiddenRuleAndMarksSubfolders() {
        for (const char* name : {"proj10", "proj2", "Delta", "alpha", "withSub/inner", "empty"})
            dir_->Mkdir(std::string("home/") + name);
        dir_->Mkdir("home/.hidden");
        // A folder holding only a file must get no expand button, since the panes show folders
        // alone.
        dir_->Write("home/onlyFile/f", "x");
        std::filesystem::create_directory_symlink(Home() + "/withSub", Home() + "/link");
        FolderPane* pane = panes_->TreeView1;
        const QModelIndex home = HomeRoot(pane);
        QVERIFY(Expand(pane, home));
        // Numbers compare by value, so proj2 comes before proj10, and letter case is ignored, so
        // Delta follows alpha. The hidden folder is left out while showHidden_ is false.
        QCOMPARE(Children(pane, home), QStringList({"alpha", "Delta", "empty", "link", "onlyFile",
                                                    "proj2", "proj10", "withSub"}));
        const auto node = [&](const char* name) { return Child(pane, home, name); };
        QVERIFY(HasButton(pane, node("withSub")));
        QVERIFY(HasButton(pane, node("link")));
        QVERIFY(!HasButton(pane, node("empty")));
        QVERIFY(!HasButton(pane, node("onlyFile")));
        QVERIFY(node("link").data(FolderModel::kLinkRole).toBool());
        QVERIFY(!node("withSub").data(FolderModel::kLinkRole).toBool());
        // Expanding the link lists what it points at.
        const QPersistentModelIndex link = node("link");
        QVERIFY(Expand(pane, link));
        QCOMPARE(Children(pane, link), QStringList({"inner"}));

        // Collapsing and expanding again lists anew, without duplicates.
        pane->collapse(home);
        // Flipped while home is collapsed, since the rule is applied when a folder is listed.
        showHidden_ = true;
        QVERIFY(Expand(pane, home));
        QCOMPARE(Children(pane, home).mid(0, 2), QStringList({".hidden", "alpha"}));
        // The eight rows from before plus .hidden; rows left over from the first listing would
        // make it 17.
        QCOMPARE(Children(pane, home).size(), 9);
    }

    // Expand buttons follow the disk: a folder gets one when a folder is made in it, and loses
    // it when its last folder goes; an expanded folder whose only folders are hidden has none.
    void buttonsFollowTheDisk() {
        dir_->Mkdir("home/.only-hidden");
        dir_->Mkdir("home/box/gone");
        dir_->Mkdir("home/plain");
        FolderPane* pane = panes_->TreeView1;
        const QModelIndex home = HomeRoot(pane);
        QVERIFY(Expand(pane, home));
        const QPersistentModelIndex plain = Child(pane, home, "plain");
        const QPersistentModelIndex box = Child(pane, home, "box");
        QVERIFY(!HasButton(pane, plain) && HasButton(pane, box));
        // Neither plain nor box is expanded, so their buttons have to follow changes in folders
        // whose rows were never asked for.
        dir_->Mkdir("home/plain/new");
        QVERIFY(::rmdir((Home() + "/box/gone").c_str()) == 0);
        QTRY_VERIFY(HasButton(pane, plain));
        QTRY_VERIFY(!HasButton(pane, box));

        const QPersistentModelIndex hiddenOnly = Open(pane, home, "plain/new");
        QVERIFY(hiddenOnly.isValid());
        dir_->Mkdir("home/plain/new/.dot");
        // A fixed wait, because nothing visible is meant to change: polling for a missing button
        // would succeed at once, before news of .dot could arrive.
        QTest::qWait(200);
        QVERIFY(!HasButton(pane, hiddenOnly));
        // The node stays expanded though it has no rows or button, which is why the visible folder
        // made next appears without expanding again.
        QVERIFY(pane->isExpanded(hiddenOnly));
        dir_->Mkdir("home/plain/new/visible");
        QTRY_COMPARE(Children(pane, hiddenOnly), QStringList({"visible"}));
        QVERIFY(HasButton(pane, hiddenOnly));
    }

    // A FUSE or network volume tells nothing of changes made elsewhere (here: beneath a bindfs
    // mount, standing for a share another machine writes to); expanding the node again lists
    // it anew.
    void eventlessVolumeIsListedAnewWhenExpanded() {
        dir_->Mkdir("home/share");
        dir_->Mkdir("server/old");
        std::string why;
        // Without a working bindfs mount the test is skipped with the reason given in why. The
        // mount is a local object and goes when this function ends, before cleanup() runs.
        auto share =
            TestMount::Make(DriveKind::Bindfs, Home() + "/share", dir_->path() + "/server", why);
        if (!share) QSKIP(why.c_str());
        FolderPane* pane = panes_->TreeView1;
        const QPersistentModelIndex node = Open(pane, HomeRoot(pane), "share");
        QVERIFY(node.isValid());
        QCOMPARE(Children(pane, node), QStringList({"old"}));
        // Made in the folder beneath the mount, not through it, so a watch on home/share hears
        // nothing. The pause that follows gives an event time to arrive if one were sent after
        // all.
        dir_->Mkdir("server/new");
        QTest::qWait(100);
        QCOMPARE(Children(pane, node), QStringList({"old"}));  // no event came
        pane->collapse(node);
        QVERIFY(Expand(pane, node));
        QCOMPARE(Children(pane, node), QStringList({"new", "old"}));
        panes_ = nullptr;  // the panes let go of the mount before it goes
        hosts_.reset();
    }

    void outsideChangesReachBothPanes() {
        dir_->Mkdir("home/a/keep");
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QVERIFY(Open(pane, HomeRoot(pane), "a").isValid());
        dir_->Mkdir("home/b");
        // The file must add no row; the lists compared below hold folders only.
        dir_->Write("home/file", "not a folder");
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(pane, HomeRoot(pane)), QStringList({"a", "b"}));
        // The old row must go and a new one take its place by name: "renamed" sorts after b, where
        // a stood before it.
        QVERIFY(std::rename((Home() + "/a").c_str(), (Home() + "/renamed").c_str()) == 0);
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(pane, HomeRoot(pane)), QStringList({"b", "renamed"}));
        // The renamed folder is listed and watched under its new path.
        std::vector<QPersistentModelIndex> renamed;
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2}) {
            renamed.push_back(Open(pane, HomeRoot(pane), "renamed"));
            QCOMPARE(Children(pane, renamed.back()), QStringList({"keep"}));
        }
        // Made below the renamed folder, so the rows come only if changes there are followed under
        // the new path.
        dir_->Mkdir("home/renamed/new");
        QTRY_COMPARE(Children(panes_->TreeView1, renamed[0]), QStringList({"keep", "new"}));
        QTRY_COMPARE(Children(panes_->TreeView2, renamed[1]), QStringList({"keep", "new"}));
        QVERIFY(::rmdir((Home() + "/b").c_str()) == 0);
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(pane, HomeRoot(pane)), QStringList({"renamed"}));
    }

    void folderUnderTwoRootsUpdatesBoth() {
        dir_->Mkdir("home/shared");
        FolderPane* pane = panes_->TreeView1;
        const QPersistentModelIndex viaHome = Open(pane, HomeRoot(pane), "shared");
        // The path below "/" is the absolute one without its first slash: "/tmp/x/home" is opened
        // step by step as "tmp/x/home".
        const QPersistentModelIndex viaRoot =
            Open(pane, Root(pane, 1), Home().substr(1) + "/shared");
        QVERIFY(viaHome.isValid() && viaRoot.isValid());
        QCOMPARE(pane->NaitiUzel(Home() + "/shared").size(), std::size_t{2});
        dir_->Mkdir("home/shared/made");
        QTRY_COMPARE(Children(pane, viaHome), QStringList({"made"}));
        QTRY_COMPARE(Children(pane, viaRoot), QStringList({"made"}));
        // A folder made by a run appears the same way.
        std::filesystem::create_directory(Home() + "/shared/byRun");
        // The disk watch may report this folder too, so the lists below also check that being told
        // twice gives one row, not two.
        panes_->PokazatPapku(Home() + "/shared/byRun");
        QTRY_COMPARE(Children(pane, viaHome), QStringList({"byRun", "made"}));
        QTRY_COMPARE(Children(pane, viaRoot), QStringList({"byRun", "made"}));
        QVERIFY(std::filesystem::remove(Home() + "/shared/made"));
        QTRY_COMPARE(Children(pane, viaHome), QStringList({"byRun"}));
        QTRY_COMPARE(Children(pane, viaRoot), QStringList({"byRun"}));
    }

    // A folder listed again (changes were told, or a path changed behind the lister's back)
    // keeps the rows that still exist and what is open below them.
    void listingAgainKeepsWhatIsOpenBelow() {
        dir_->Mkdir("home/stays/open");
        dir_->Mkdir("home/goes");
        FolderPane* pane = panes_->TreeView1;
        const QPersistentModelIndex open = Open(pane, HomeRoot(pane), "stays/open");
        QVERIFY(open.isValid());
        QVERIFY(::rmdir((Home() + "/goes").c_str()) == 0);
        dir_->Mkdir("home/came");
        // Here the path is a folder already listed, so its rows are brought in line with the disk:
        // goes is dropped, came is added and stays is left in place.
        panes_->PokazatPapku(Home());
        QTRY_COMPARE(Children(pane, HomeRoot(pane)), QStringList({"came", "stays"}));
        // A persistent index survives only if its row was kept. Had the rows been cleared and put
        // back, it would be invalid and the node closed, even with the same names showing.
        QVERIFY(open.isValid() && pane->isExpanded(open));
        QCOMPARE(pane->NaitiUzel(Home() + "/stays/open"), std::vector<QModelIndex>{open});
    }

    void selectionStaysAmongSiblings() {
        dir_->Mkdir("home/a/inner");
        dir_->Mkdir("home/b");
        FolderPane* pane = panes_->TreeView1;
        // Opening a/inner also lists home and expands a, which gives all three nodes a place on
        // screen to click.
        const QPersistentModelIndex inner = Open(pane, HomeRoot(pane), "a/inner");
        const QPersistentModelIndex a = inner.parent();
        const QPersistentModelIndex b = pane->NaitiUzel(Home() + "/b").front();
        ShowPane(pane);
        // Clicks go to the viewport, since visualRect() gives its coordinates; the pane has to be
        // shown first.
        const auto click = [&](const QModelIndex& node, Qt::KeyboardModifiers keys) {
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, keys,
                              pane->visualRect(node).center());
        };
        const auto selected = [&] { return pane->selectionModel()->selectedRows(); };
        click(a, {});
        click(b, Qt::ControlModifier);
        // inner has another parent than a and b, so this Ctrl+click drops both and leaves inner
        // alone. Going back to a and then Ctrl+clicking b selects two again, as those are
        // siblings.
        click(inner, Qt::ControlModifier);
        QCOMPARE(selected(), QModelIndexList{inner});
        click(a, {});
        click(b, Qt::ControlModifier);
        QCOMPARE(selected().size(), 2);
        // With several folders selected, the edit names the one clicked last.
        QCOMPARE(edit1_->text(), QString::fromStdString(Home() + "/b"));
    }

    void nameThatIsNotUtf8IsAddressed() {
        // The bytes ff and fe never occur in UTF-8. The second escape ends by itself, as n is not
        // a hex digit.
        const std::string odd = "bad\xff\xfename";
        dir_->Mkdir("home/" + odd);
        FolderPane* pane = panes_->TreeView1;
        const QPersistentModelIndex node = Open(pane, HomeRoot(pane), odd);
        QVERIFY(node.isValid());
        // The path must carry the raw bytes, or the folder could not be opened again. The shown
        // text can't hold them, so only its readable start is compared.
        QCOMPARE(pane->PutUzla(node), Home() + "/" + odd);
        QVERIFY(node.data().toString().startsWith("bad"));
        dir_->Mkdir("home/" + odd + "/inside");
        QTRY_COMPARE(Children(pane, node), QStringList({"inside"}));
    }

    void volumesComeAndGo() {
        // USB is gone from the table, so its root must go. Of the new points, /mnt/disk and the
        // user's own CAM become roots; another user's volume and /run/user/0 do not.
        WriteMounts({"/mnt/disk", "/media/tester/CAM", "/media/other/NOT", "/run/user/0"});
        panes_->volumes->Reread();
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Children(pane, {}), QStringList({"home", "/", "disk", "CAM"}));
        QCOMPARE(Bytes(Root(panes_->TreeView1, 3)), std::string("/media/tester/CAM"));
        WriteMounts({});
        panes_->volumes->Reread();
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Children(pane, {}), QStringList({"home", "/"}));
    }

    void leftClickWritesThePaneEdit() {
        FolderPane* pane = panes_->TreeView2;
        ShowPane(pane);
        const QPoint at = pane->visualRect(Root(pane, 1)).center();
        // The right click comes first, while the edit is still empty, so a path written by it
        // would be seen.
        QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(edit2_->text(), QString());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(edit2_->text(), QString("/"));
        QCOMPARE(edit1_->text(), QString());
    }

    // The edit names the highlighted folder however it became current: a run started next
    // uses the folder the user sees.
    void aKeyboardMoveWritesThePaneEdit() {
        dir_->Mkdir("home/first");
        FolderPane* pane = panes_->TreeView2;
        ShowPane(pane);
        pane->setFocus();
        // Makes the first root current from code, without selecting it; this must not write the
        // edit. Down then moves to "/" and Up back to home.
        pane->selectionModel()->setCurrentIndex(Root(pane, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(edit2_->text(), QString());
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(edit2_->text(), QString("/"));
        QTest::keyClick(pane, Qt::Key_Up);
        QCOMPARE(edit2_->text(), QString::fromStdString(Home() + "/"));
        // Into a folder opened from the keyboard, once its button shows.
        QTRY_VERIFY(HasButton(pane, Root(pane, 0)));
        QTest::qWait(20);
        QTest::keyClick(pane, Qt::Key_Right);
        QVERIFY(pane->isExpanded(Root(pane, 0)));
        // The rows must be in before the next key: with none yet, Down would go on to the "/" root
        // instead of home/first.
        QTRY_VERIFY(Settled(pane, Root(pane, 0), false));
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(edit2_->text(), QString::fromStdString(Home() + "/first"));
        QCOMPARE(edit1_->text(), QString());
    }

    void mountPointsAreNeverOpenedForAnExpandButton() {
        dir_->Mkdir("home/net");  // empty, but a mount point: it might be a dead server
        WriteMounts({Home() + "/net"});
        // The panes must know of the mount before home is listed. An ordinary empty folder gets no
        // button, so the one expected here shows that net was taken as a mount point and not
        // looked into.
        panes_->volumes->Reread();
        FolderPane* pane = panes_->TreeView1;
        QVERIFY(Expand(pane, HomeRoot(pane)));
        QVERIFY(HasButton(pane, pane->NaitiUzel(Home() + "/net").front()));
    }

    void mainWindowWiresTheMenuItemAndFoldersMadeByRuns() {
        dir_->Mkdir("prog");
        FakeClock clock;
        ScriptedDialogs dialogs;
        LinuxFileSystem fs;
        TAAForm1 window(clock, dialogs, fs, dir_->path() + "/prog",
                        QString::fromStdString(dir_->path()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* item = window.findChild<QAction*>("PMT_PokCopySkrytiPap");
        QVERIFY(item && item->isCheckable() && !item->isChecked());
        // Cleared first, so that finding it set below can only come from triggering the item.
        window.app().run.DannyeIzmeneny = false;
        item->trigger();
        QVERIFY(window.app().opt.PokCopySkrytiPap);
        QVERIFY(window.findChild<QCheckBox*>("Check_PokCopySkrytiPap")->isChecked());
        QVERIFY(window.app().run.DannyeIzmeneny);

        // A folder a run made shows up where its parent is listed.
        auto* pane = window.findChild<FolderPane*>("TreeView1");
        const QPersistentModelIndex parent =
            Open(pane, pane->NaitiUzel("/").front(), dir_->path().substr(1) + "/prog");
        QVERIFY(parent.isValid());
        std::filesystem::create_directory(dir_->path() + "/prog/made");
        // The folder is on the disk before the window is told of it, and the message carries
        // nothing but its path.
        window.bridge().Progress({.folderMade = dir_->path() + "/prog/made"});
        QTRY_VERIFY(Children(pane, parent).contains("made"));
    }

    void splitterKeepsThePanesInReach() {
        FakeBridge bridge;
        FakeClock clock;
        LinuxFileSystem fs;
        // The app is given the bridge, clock and file system, so they are declared before it and
        // destroyed after it.
        App app(bridge, clock, fs);
        ScriptedDialogs dialogs;
        RunControl run(app);
        SyncPage page(app, dialogs, run, Sources());
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.SetPaneWidth(900, 1000);
        // The signal is emitted by hand in place of a drag. At a total width of 1000, asking for
        // 900 ends at 660 and asking for 100 ends at 260, so both limits are checked.
        emit page.SplitterEx_Copy->splitterMoved(900, 1);
        QCOMPARE(page.PaneWidth(), 660);
        page.SetPaneWidth(100, 1000);
        emit page.SplitterEx_Copy->splitterMoved(100, 1);
        QCOMPARE(page.PaneWidth(), 260);
    }
};

}  // namespace zd::test

// Supplies main() with an application object. The moc file follows because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_MAIN(zd::test::FolderPanesTest)
#include "folder_panes_test.moc"

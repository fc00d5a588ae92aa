// The folder panes on real temporary folders: nodes and paths, listing, the live refresh
// from the change monitor, a folder shown under two roots, volumes that come and go, and the
// page's edits and splitter.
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
#include "browser/node_path.h"
#include "shell/main_window.h"
#include "shell/sync_page.h"
#include "tasks/run_control.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"
#include "tests/support/test_mounts.h"

namespace zd::test {

namespace {

TFileSystemMonitor::Post ToEventLoop() {
    return [](std::function<void()> call) {
        QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
    };
}

QStringList Children(const QTreeWidgetItem* node) {
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(0);
    return names;
}

bool HasButton(const QTreeWidgetItem* node) {
    return node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ||
           (node->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicatorWhenChildless &&
            node->childCount() > 0);
}

QStringList Roots(const QTreeWidget* pane) {
    QStringList names;
    for (int i = 0; i < pane->topLevelItemCount(); ++i)
        names << pane->topLevelItem(i)->text(0);
    return names;
}

std::string MountLine(int id, const std::string& point, const std::string& type) {
    return std::to_string(id) + " 1 8:1 / " + point + " rw,relatime shared:1 - " + type +
           " /dev/sdx rw\n";
}

}  // namespace

class FolderPanesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<TFileSystemMonitor> monitor_;
    std::unique_ptr<QWidget> hosts_;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    FolderPanes* panes_ = nullptr;
    bool showHidden_ = false;

    std::string Home() const { return dir_->path() + "/home"; }
    RootSources Sources() const {
        RootSources s;
        s.mountinfo = dir_->path() + "/mountinfo";
        s.fstab = dir_->path() + "/fstab";
        s.home = Home();
        s.user = "tester";
        return s;
    }
    void WriteMounts(const std::vector<std::string>& points) {
        std::ofstream out(dir_->path() + "/mountinfo");
        out << MountLine(20, "/", "ext4") << MountLine(21, "/proc", "proc");
        int id = 30;
        for (const std::string& p : points)
            out << MountLine(id++, p, "vfat");
    }
    QTreeWidgetItem* HomeRoot(QTreeWidget* pane) { return pane->topLevelItem(0); }
    // Expands a node and waits until its children have their expand buttons.
    void Expand(FolderPane* pane, QTreeWidgetItem* node) {
        node->setExpanded(true);
        QTRY_VERIFY(!pane->Checking());
    }
    // Expands the path's nodes from the given root down.
    QTreeWidgetItem* Open(FolderPane* pane, QTreeWidgetItem* root, const std::string& below) {
        Expand(pane, root);
        QTreeWidgetItem* node = root;
        std::size_t at = 0;
        while (node && at < below.size()) {
            const auto slash = below.find('/', at);
            const std::string part = below.substr(at, slash - at);
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < node->childCount(); ++i)
                if (NodeBytes(node->child(i)) == part) next = node->child(i);
            node = next;
            if (node) Expand(pane, node);
            at = slash == std::string::npos ? below.size() : slash + 1;
        }
        return node;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        dir_->Mkdir("home");
        WriteMounts({"/media/tester/USB"});
        std::ofstream(dir_->path() + "/fstab") << "# none\n";
        monitor_ = std::make_unique<TFileSystemMonitor>(ToEventLoop());
        hosts_ = std::make_unique<QWidget>();
        edit1_ = new QLineEdit(hosts_.get());
        edit2_ = new QLineEdit(hosts_.get());
        showHidden_ = false;
        panes_ = new FolderPanes(
            *monitor_, [this] { return showHidden_; }, {hosts_.get(), edit1_},
            {hosts_.get(), edit2_}, Sources(), hosts_.get());
        panes_->ZapolnitDiski();
    }
    void cleanup() {
        hosts_.reset();
        monitor_.reset();
        dir_.reset();
    }

    void rootsAreHomeRootAndUserVolumes() {
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Roots(pane), QStringList({"home", "/", "USB"}));
        QTreeWidget* pane = panes_->TreeView1;
        QCOMPARE(PutUzla(pane->topLevelItem(0)), Home() + "/");
        QCOMPARE(PutUzla(pane->topLevelItem(1)), std::string("/"));
        QCOMPARE(WatchedPath(pane->topLevelItem(1)), std::string("/"));
        QCOMPARE(pane->topLevelItem(2)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }

    void pathsAndNodesMatchExactly() {
        dir_->Mkdir("home/Docs/Папка");
        dir_->Mkdir("home/docs");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* deep = Open(pane, HomeRoot(pane), "Docs/Папка");
        QVERIFY(deep);
        QCOMPARE(PutUzla(deep), Home() + "/Docs/Папка");
        QCOMPARE(WatchedPath(deep), Home() + "/Docs/Папка/");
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
            QVERIFY2(NaitiUzel(pane, path).size() == count, path.c_str());
        QCOMPARE(NaitiUzel(pane, Home() + "/docs").front()->text(0), QString("docs"));
    }

    void listingFollowsHiddenRuleAndMarksSubfolders() {
        dir_->Mkdir("home/withSub/inner");
        dir_->Mkdir("home/empty");
        dir_->Mkdir("home/.hidden");
        dir_->Write("home/onlyFile/f", "x");
        std::filesystem::create_directory_symlink(Home() + "/withSub", Home() + "/link");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* home = HomeRoot(pane);
        Expand(pane, home);
        QStringList names = Children(home);
        names.sort();
        QCOMPARE(names, QStringList({"empty", "onlyFile", "withSub"}));
        const auto node = [&](const char* name) {
            return NaitiUzel(pane, Home() + "/" + name).front();
        };
        QVERIFY(HasButton(node("withSub")));
        QVERIFY(!HasButton(node("empty")));
        QVERIFY(!HasButton(node("onlyFile")));

        // Expanding, collapsing and expanding again lists anew, without duplicates.
        home->setExpanded(false);
        showHidden_ = true;
        Expand(pane, home);
        names = Children(home);
        names.sort();
        QCOMPARE(names, QStringList({".hidden", "empty", "onlyFile", "withSub"}));
    }

    void folderWithNothingToShowGetsItsButtonBackWithANewFolder() {
        dir_->Mkdir("home/.only-hidden");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* home = HomeRoot(pane);
        Expand(pane, home);
        QVERIFY(!HasButton(home));
        QVERIFY(home->isExpanded());
        dir_->Mkdir("home/visible");
        QTRY_COMPARE(Children(home), QStringList({"visible"}));
        QVERIFY(HasButton(home));
    }

    // A FUSE or network volume tells nothing of changes made elsewhere (here: beneath a bindfs
    // mount, standing for a share another machine writes to); expanding the node again lists
    // it anew.
    void eventlessVolumeIsListedAnewWhenExpanded() {
        dir_->Mkdir("home/share");
        dir_->Mkdir("server/old");
        std::string why;
        auto share =
            TestMount::Make(DriveKind::Bindfs, Home() + "/share", dir_->path() + "/server", why);
        if (!share) QSKIP(why.c_str());
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* node = Open(pane, HomeRoot(pane), "share");
        QVERIFY(node);
        QCOMPARE(Children(node), QStringList({"old"}));
        dir_->Mkdir("server/new");
        QTest::qWait(100);
        QCOMPARE(Children(node), QStringList({"old"}));  // no event came
        node->setExpanded(false);
        Expand(pane, node);
        QStringList listed = Children(node);
        listed.sort();  // in the order the volume lists them
        QCOMPARE(listed, QStringList({"new", "old"}));
        panes_ = nullptr;  // the panes let go of the mount before it goes
        hosts_.reset();
    }

    void outsideChangesReachBothPanes() {
        dir_->Mkdir("home/a/keep");
        for (FolderPane* pane : {panes_->TreeView1, panes_->TreeView2})
            Open(pane, HomeRoot(pane), "a");
        dir_->Mkdir("home/b");
        dir_->Write("home/file", "not a folder");
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(HomeRoot(pane)), QStringList({"a", "b"}));
        QVERIFY(std::rename((Home() + "/a").c_str(), (Home() + "/renamed").c_str()) == 0);
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2}) {
            QTRY_COMPARE(Children(HomeRoot(pane)), QStringList({"renamed", "b"}));
            QCOMPARE(Children(HomeRoot(pane)->child(0)), QStringList({"keep"}));
        }
        // The renamed folder's watch follows its new path.
        dir_->Mkdir("home/renamed/new");
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(HomeRoot(pane)->child(0)), QStringList({"keep", "new"}));
        QVERIFY(::rmdir((Home() + "/b").c_str()) == 0);
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QTRY_COMPARE(Children(HomeRoot(pane)), QStringList({"renamed"}));
    }

    void folderUnderTwoRootsUpdatesBoth() {
        dir_->Mkdir("home/shared");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* viaHome = Open(pane, HomeRoot(pane), "shared");
        QTreeWidgetItem* viaRoot = Open(pane, pane->topLevelItem(1), Home().substr(1) + "/shared");
        QVERIFY(viaHome && viaRoot);
        QCOMPARE(NaitiUzel(pane, Home() + "/shared").size(), std::size_t{2});
        dir_->Mkdir("home/shared/made");
        QTRY_COMPARE(Children(viaHome), QStringList({"made"}));
        QTRY_COMPARE(Children(viaRoot), QStringList({"made"}));
        // A folder made by a run appears the same way.
        std::filesystem::create_directory(Home() + "/shared/byRun");
        panes_->PokazatPapku(Home() + "/shared/byRun");
        QCOMPARE(Children(viaHome), QStringList({"made", "byRun"}));
        QCOMPARE(Children(viaRoot), QStringList({"made", "byRun"}));
        QVERIFY(std::filesystem::remove(Home() + "/shared/made"));
        QTRY_COMPARE(Children(viaHome), QStringList({"byRun"}));
        QTRY_COMPARE(Children(viaRoot), QStringList({"byRun"}));
    }

    void lostChangesAreMadeUpByListingAgain() {
        dir_->Mkdir("home/stays/open");
        dir_->Mkdir("home/goes");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* open = Open(pane, HomeRoot(pane), "stays/open");
        QVERIFY(open);
        // Changes the monitor could not tell (its queue overflowed).
        QVERIFY(monitor_->RemoveDirectory(
            Home() + "/",
            TMonitorChangeHandler::Bind<FolderPanes, &FolderPanes::HandleChange>(panes_)));
        QVERIFY(::rmdir((Home() + "/goes").c_str()) == 0);
        dir_->Mkdir("home/came");
        QTest::qWait(100);
        QCOMPARE(HomeRoot(pane)->childCount(), 2);
        panes_->HandleChange(*monitor_, Home(), TFileChangeType::fcRescan);
        QCOMPARE(Children(HomeRoot(pane)), QStringList({"stays", "came"}));
        QVERIFY(open->isExpanded());  // what was open below stays open
        QCOMPARE(NaitiUzel(pane, Home() + "/stays/open"), std::vector<QTreeWidgetItem*>{open});
    }

    void selectionStaysAmongSiblings() {
        dir_->Mkdir("home/a/inner");
        dir_->Mkdir("home/b");
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* inner = Open(pane, HomeRoot(pane), "a/inner");
        QTreeWidgetItem* a = inner->parent();
        QTreeWidgetItem* b = NaitiUzel(pane, Home() + "/b").front();
        pane->resize(400, 400);
        hosts_->show();
        QVERIFY(QTest::qWaitForWindowExposed(hosts_.get()));
        const auto click = [&](QTreeWidgetItem* node, Qt::KeyboardModifiers keys) {
            QTest::mouseClick(pane->viewport(), Qt::LeftButton, keys,
                              pane->visualItemRect(node).center());
        };
        click(a, {});
        click(b, Qt::ControlModifier);
        click(inner, Qt::ControlModifier);
        QVERIFY(!a->isSelected() && !b->isSelected());
        QCOMPARE(pane->selectedItems(), QList<QTreeWidgetItem*>{inner});
        click(a, {});
        click(b, Qt::ControlModifier);
        QCOMPARE(pane->selectedItems().size(), 2);
        QCOMPARE(edit1_->text(), QString::fromStdString(Home() + "/b"));
    }

    void nameThatIsNotUtf8IsAddressed() {
        const std::string odd = "bad\xff\xfename";
        dir_->Mkdir("home/" + odd);
        FolderPane* pane = panes_->TreeView1;
        QTreeWidgetItem* node = Open(pane, HomeRoot(pane), odd);
        QVERIFY(node);
        QCOMPARE(PutUzla(node), Home() + "/" + odd);
        QVERIFY(node->text(0).startsWith("bad"));
        dir_->Mkdir("home/" + odd + "/inside");
        QTRY_COMPARE(Children(node), QStringList({"inside"}));
    }

    void volumesComeAndGo() {
        WriteMounts({"/mnt/disk", "/media/tester/CAM", "/media/other/NOT", "/run/user/0"});
        panes_->volumes->Reread();
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Roots(pane), QStringList({"home", "/", "disk", "CAM"}));
        QCOMPARE(NodeBytes(panes_->TreeView1->topLevelItem(3)), std::string("/media/tester/CAM"));
        WriteMounts({});
        panes_->volumes->Reread();
        for (QTreeWidget* pane : {panes_->TreeView1, panes_->TreeView2})
            QCOMPARE(Roots(pane), QStringList({"home", "/"}));
    }

    void leftClickWritesThePaneEdit() {
        FolderPane* pane = panes_->TreeView2;
        hosts_->resize(400, 400);
        pane->resize(400, 400);
        hosts_->show();
        QVERIFY(QTest::qWaitForWindowExposed(hosts_.get()));
        const QPoint at = pane->visualItemRect(pane->topLevelItem(1)).center();
        QTest::mouseClick(pane->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(edit2_->text(), QString());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(edit2_->text(), QString("/"));
        QCOMPARE(edit1_->text(), QString());
    }

    void mountPointsAreNeverOpenedForAnExpandButton() {
        dir_->Mkdir("home/net");  // empty, but a mount point: it might be a dead server
        WriteMounts({Home() + "/net"});
        panes_->volumes->Reread();
        FolderPane* pane = panes_->TreeView1;
        Expand(pane, HomeRoot(pane));
        QCOMPARE(NaitiUzel(pane, Home() + "/net").front()->childIndicatorPolicy(),
                 QTreeWidgetItem::ShowIndicator);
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
        window.app().run.DannyeIzmeneny = false;
        item->trigger();
        QVERIFY(window.app().opt.PokCopySkrytiPap);
        QVERIFY(window.findChild<QCheckBox*>("Check_PokCopySkrytiPap")->isChecked());
        QVERIFY(window.app().run.DannyeIzmeneny);

        // A folder a run made shows up where its parent is listed.
        auto* pane = window.findChild<FolderPane*>("TreeView1");
        QTreeWidgetItem* root = NaitiUzel(pane, "/").front();
        QTreeWidgetItem* parent = Open(pane, root, dir_->path().substr(1) + "/prog");
        QVERIFY(parent);
        std::filesystem::create_directory(dir_->path() + "/prog/made");
        window.bridge().FolderAppeared(dir_->path() + "/prog/made");
        QVERIFY(Children(parent).contains("made"));
    }

    void splitterKeepsThePanesInReach() {
        FakeBridge bridge;
        FakeClock clock;
        LinuxFileSystem fs;
        App app(bridge, clock, fs);
        ScriptedDialogs dialogs;
        RunControl run(app);
        SyncPage page(app, *monitor_, dialogs, run, Sources());
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.SetPaneWidth(900, 1000);
        emit page.SplitterEx_Copy->splitterMoved(900, 1);
        QCOMPARE(page.PaneWidth(), 660);
        page.SetPaneWidth(100, 1000);
        emit page.SplitterEx_Copy->splitterMoved(100, 1);
        QCOMPARE(page.PaneWidth(), 260);
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::FolderPanesTest)
#include "folder_panes_test.moc"

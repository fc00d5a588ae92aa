// One pane's model over the folder lister, checked by Qt's model tester while the disk changes
// under it: lazy expansion, name order, rows that come, go and move, two models on one lister,
// collapsing, and links marked as such.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCollator>
#include <QItemSelectionModel>
#include <QtTest>
#include <filesystem>

#include "browser/folder_model.h"
#include "tests/support/tempdir.h"

namespace zd::test {

namespace fs = std::filesystem;

class FolderModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<FolderLister> lister_;
    std::vector<FolderModel*> models_;
    std::unique_ptr<FolderModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;

    static QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent) {
        QStringList names;
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
        return names;
    }
    QModelIndex Node(const std::string& rel) const {
        const auto found = model_->NaitiUzel(dir_->path() + (rel.empty() ? "" : "/" + rel));
        return found.empty() ? QModelIndex() : found.front();
    }
    // Expands the node and waits for its listing, every part of it.
    QModelIndex Expand(FolderModel& model, const std::string& rel) {
        const auto found = model.NaitiUzel(dir_->path() + (rel.empty() ? "" : "/" + rel));
        if (found.empty()) return {};
        const QModelIndex index = found.front();
        if (model.canFetchMore(index)) model.fetchMore(index);
        const bool listed = QTest::qWaitFor([&] {
            const CachedFolder* folder = lister_->Find(model.FolderOf(index));
            return folder && folder->complete;
        });
        return listed ? index : QModelIndex();
    }

    // The temporary folder becomes the root, once the test has filled it (the tester expands
    // what it can at once).
    void ShowRoot() { model_->SetRoots({{dir_->path(), "tmp", PaneRoot::Kind::Volume}}); }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        ListerObserver observer;
        observer.after = [this](const ListerEvent& e) {
            for (FolderModel* m : models_)
                m->Apply(e);
        };
        lister_ = std::make_unique<FolderLister>(
            [](std::function<void()> call) {
                QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
            },
            LocaleNameOrder(), observer);
        model_ = std::make_unique<FolderModel>(*lister_, FolderModel::Icons{});
        models_ = {model_.get()};
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        tester_.reset();
        model_.reset();
        models_.clear();
        lister_.reset();
        dir_.reset();
    }

    void rootsAreListedWhenExpandedInNameOrder() {
        for (const char* name : {"proj2", "proj1", "proj10", "2", "alpha", "Delta", ".dot"})
            dir_->Mkdir(name);
        dir_->Write("file", "");
        ShowRoot();
        QCOMPARE(Rows(*model_, {}), QStringList{"tmp"});
        const QModelIndex root = Expand(*model_, "");
        QVERIFY(root.isValid());
        QCOMPARE(Rows(*model_, root),
                 QStringList({"2", "alpha", "Delta", "proj1", "proj2", "proj10"}));
        QCOMPARE(model_->PutUzla(root), dir_->path() + "/");
        QCOMPARE(model_->PutUzla(Node("alpha")), dir_->path() + "/alpha");
    }

    // The keys order names as the locale's collator compares them (numbers by value, letter
    // case aside), ties by bytes.
    void keysOrderAsTheCollatorDoes() {
        const NameOrder order = LocaleNameOrder();
        const std::vector<std::string> names = {"b10", "B9",  "b9", "a",    "A",   "Ä",    "ä",
                                                "z",   "10",  "9",  "é",    "e",   "Ж",    "ж",
                                                "ab",  "a b", "",   "\xff", "x.1", "x.10", "x.2"};
        QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::string> compared = names;
        std::sort(compared.begin(), compared.end(), [&](const auto& a, const auto& b) {
            const int c = collator.compare(QString::fromStdString(a), QString::fromStdString(b));
            return c != 0 ? c < 0 : a < b;
        });
        std::vector<std::string> keyed = names;
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return EntryLess({.name = a, .key = order.key(a)}, {.name = b, .key = order.key(b)});
        });
        QCOMPARE(keyed, compared);
    }

    void rowsFollowTheDisk() {
        dir_->Mkdir("b/inner");
        dir_->Mkdir("d");
        ShowRoot();
        const QModelIndex root = Expand(*model_, "");
        QTRY_VERIFY(model_->hasChildren(Node("b")));
        QTRY_VERIFY(!model_->hasChildren(Node("d")));  // probed: nothing below

        dir_->Mkdir("c");
        dir_->Mkdir("d/new");
        QTRY_COMPARE(Rows(*model_, root), QStringList({"b", "c", "d"}));
        QTRY_VERIFY(model_->hasChildren(Node("d")));
        fs::rename(dir_->path() + "/b", dir_->path() + "/e");
        QTRY_COMPARE(Rows(*model_, root), QStringList({"c", "d", "e"}));
        QVERIFY(model_->hasChildren(Node("e")));
        fs::remove(dir_->path() + "/c");
        QTRY_COMPARE(Rows(*model_, root), QStringList({"d", "e"}));

        // An expanded folder that goes takes its rows; its parent loses its row.
        Expand(*model_, "d");
        QCOMPARE(Rows(*model_, Node("d")), QStringList{"new"});
        fs::remove_all(dir_->path() + "/d");
        QTRY_COMPARE(Rows(*model_, root), QStringList{"e"});
    }

    // A big folder's rows arrive in slices (never all in one insertion), and changes made on
    // the disk while they arrive end up in the rows all the same.
    void aBigFolderArrivesInSlicesAndFollowsChangesMeanwhile() {
        QStringList expected;
        for (int i = 0; i < 2100; ++i) {
            const std::string name = "n" + std::to_string(10000 + i);
            dir_->Mkdir(name);
            if (i != 10 && i != 2090) expected << QString::fromStdString(name);
        }
        expected.prepend("a-first");
        expected.append("zz");
        tester_.reset();  // it would look at every row after every change: minutes here
        int biggest = 0;
        connect(model_.get(), &QAbstractItemModel::rowsInserted,
                [&](const QModelIndex&, int first, int last) {
                    biggest = std::max(biggest, last - first + 1);
                });
        ShowRoot();
        const QModelIndex root = Expand(*model_, "");
        QVERIFY(root.isValid());
        fs::remove(dir_->path() + "/n12090");
        fs::rename(dir_->path() + "/n10010", dir_->path() + "/zz");
        dir_->Mkdir("a-first");
        QTRY_COMPARE(Rows(*model_, root), expected);
        QVERIFY2(biggest < 2100, std::to_string(biggest).c_str());
    }

    // A folder's listing comes in parts: the first rows at once, the rest merged into their
    // places, with the selection and persistent indexes kept on their nodes and the model
    // tester looking at every change; what changes on the disk meanwhile ends up in the rows.
    void aListingArrivesInPartsMergedIntoPlace() {
        QStringList expected;
        for (int i = 0; i < 700; ++i) {
            const std::string name = (i % 2 ? "P" : "p") + std::to_string(i);
            dir_->Mkdir(name);
            if (i != 350) expected << QString::fromStdString(name);
        }
        expected << "new";
        QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(expected.begin(), expected.end(),
                  [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        QItemSelectionModel selection(model_.get());
        ShowRoot();
        const QModelIndex root = Node("");
        int inserts = 0, layouts = 0, firstRows = 0;
        QPersistentModelIndex kept;
        QString keptName;
        const QObject scope;  // the connections end with the test
        connect(model_.get(), &QAbstractItemModel::layoutChanged, &scope, [&] { ++layouts; });
        connect(model_.get(), &QAbstractItemModel::rowsInserted, &scope,
                [&](const QModelIndex& parent) {
                    if (parent != root || inserts++ > 0) return;
                    // The first rows: the rest is still to come when the disk changes.
                    firstRows = model_->rowCount(root);
                    kept = model_->index(firstRows / 2, 0, root);
                    keptName = kept.data().toString();
                    selection.select(kept, QItemSelectionModel::Select);
                    fs::remove(dir_->path() + "/p350");
                    dir_->Mkdir("new");
                });
        model_->fetchMore(root);
        QTRY_COMPARE(Rows(*model_, root), expected);
        QVERIFY(firstRows < 700);
        QCOMPARE(model_->index(kept.row(), 0, root).data().toString(), keptName);
        QCOMPARE(selection.selectedIndexes(), QModelIndexList{QModelIndex(kept)});
        QVERIFY(layouts >= 1);
        QVERIFY(inserts >= 2);
    }

    void twoModelsShareOneListingAndCollapseApart() {
        dir_->Mkdir("a/x");
        FolderModel other(*lister_, FolderModel::Icons{});
        models_.push_back(&other);
        QAbstractItemModelTester otherTester(
            &other, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ShowRoot();
        Expand(*model_, "");
        Expand(other, "");
        QCOMPARE(Rows(other, other.NaitiUzel(dir_->path()).front()), QStringList{"a"});

        model_->Collapse(Node(""));
        QCOMPARE(model_->rowCount(Node("")), 0);
        QVERIFY(model_->canFetchMore(Node("")));
        dir_->Mkdir("b");  // the other model still follows the disk
        QTRY_COMPARE(Rows(other, other.NaitiUzel(dir_->path()).front()), QStringList({"a", "b"}));
        models_.pop_back();
    }

    void linksAreMarkedAndListTheirTarget() {
        dir_->Mkdir("target/in");
        fs::create_directory_symlink(dir_->path() + "/target", dir_->path() + "/link");
        ShowRoot();
        Expand(*model_, "");
        QVERIFY(Node("link").data(FolderModel::kLinkRole).toBool());
        QVERIFY(!Node("target").data(FolderModel::kLinkRole).toBool());
        const QModelIndex link = Expand(*model_, "link");
        QCOMPARE(Rows(*model_, link), QStringList{"in"});
        QCOMPARE(model_->PutUzla(link), dir_->path() + "/link");
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::FolderModelTest)
#include "folder_model_test.moc"

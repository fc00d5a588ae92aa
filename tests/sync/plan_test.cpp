// The analysis' plan against what the run then does on disk.
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "sync/taskrun.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

namespace fs = std::filesystem;

constexpr long long kT = 1700000000;  // an even second

// Mode, owner and link target are left out of the comparison, so two entries count as equal when
// kind, size and time agree.
struct Seen {
    bool folder;
    std::uintmax_t size;
    fs::file_time_type time;
    bool operator==(const Seen&) const = default;
};
using Snapshot = std::map<std::string, Seen>;

// Every entry below root by its path relative to root, bytes as they are.
Snapshot Take(const fs::path& root) {
    Snapshot out;
    // A missing root gives an empty snapshot; recursive_directory_iterator would throw on it.
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Cuts root and the slash after it from the native bytes, so a name such as "bad\xff.bin"
        // comes through unconverted. Root must have no trailing slash: below "/t/d/s" the entry
        // "/t/d/s/n/inside" becomes "n/inside".
        const std::string rel = e.path().native().substr(root.native().size() + 1);
        const bool folder = e.is_directory();
        // Folders get a fixed size and time. Adding or deleting a child moves a folder's own time,
        // which would otherwise show up as a change that the plan does not list.
        out[rel] = {folder, folder ? 0 : e.file_size(),
                    folder ? fs::file_time_type{} : e.last_write_time()};
    }
    return out;
}

class Plan : public test::SyncFixture {
  public:
    // The shared default time makes a file written on both sides with the same content identical
    // for the run, which is why "keep" is absent from the expected plan.
    void File(const std::string& rel, const std::string& content, long long mtime = kT) {
        dir.Write(rel, content);
        dir.SetMtime(rel, mtime);
    }
};

TEST_F(Plan, ListsExactlyWhatTheRunThenDoes) {
    File("s/keep", "same");
    File("d/s/keep", "same");
    File("s/changed", "new text");
    // Differs from its source in both size (3 bytes against 8) and time (100 seconds older).
    File("d/s/changed", "old", kT - 100);
    File("s/new.txt", "1");
    File("s/newdir/a", "22");
    File("s/newdir/sub/b", "333");
    dir.Mkdir("s/emptydir");
    File("s/line\nbreak.txt", "nl");
    File("s/bad\xff.bin", "latin");
    File("d/s/extra.txt", "xx");
    File("d/s/extradir/x", "x");
    File("d/s/extradir/y/z", "zz");
    File("d/s/old\nline", "o");
    File("d/s/old\xfe", "p");
    File("s/n", "file now");  // a folder in the copy becomes a file
    File("d/s/n/inside", "i");

    app.opt.PokPreduprOkn = false;
    QueuedRun& t = Queue("s", "d");
    std::string result;
    ASSERT_TRUE(AnalizZadan(app, t, "", result));
    EXPECT_TRUE(t.Plan.empty()) << "the analysis only counts";
    const PlanZadan listed = PlanZadachi(app, t);
    std::map<Deistvie, int> perAct;
    // Keyed by action and path together because one path may need two steps: "n" is deleted as a
    // folder and then appears again as a replaced file.
    std::set<std::pair<Deistvie, std::string>> plan;
    for (const PunktPlana& p : listed) {
        ++perAct[p.act];
        plan.insert({p.act, listed.Path(p)});
    }
    // The set drops duplicates, so a smaller set than the list means a repeated entry.
    EXPECT_EQ(plan.size(), listed.size()) << "an entry is listed twice";
    EXPECT_EQ(perAct[Deistvie::Udalit], t.kud);
    EXPECT_EQ(perAct[Deistvie::Dobavit], t.kei);
    EXPECT_EQ(perAct[Deistvie::Zamenit], t.kzm);
    // Deletions come first.
    EXPECT_TRUE(std::is_partitioned(listed.begin(), listed.end(),
                                    [](const PunktPlana& p) { return p.act == Deistvie::Udalit; }));
    // Folders are listed beside their contents, on deletion and on addition alike: "extradir/y/z"
    // brings "extradir" and "extradir/y" with it.
    const std::set<std::pair<Deistvie, std::string>> expected = {
        {Deistvie::Udalit, "extra.txt"},    {Deistvie::Udalit, "extradir"},
        {Deistvie::Udalit, "extradir/x"},   {Deistvie::Udalit, "extradir/y"},
        {Deistvie::Udalit, "extradir/y/z"}, {Deistvie::Udalit, "old\nline"},
        {Deistvie::Udalit, "old\xfe"},      {Deistvie::Udalit, "n"},
        {Deistvie::Udalit, "n/inside"},     {Deistvie::Dobavit, "new.txt"},
        {Deistvie::Dobavit, "newdir"},      {Deistvie::Dobavit, "newdir/a"},
        {Deistvie::Dobavit, "newdir/sub"},  {Deistvie::Dobavit, "newdir/sub/b"},
        {Deistvie::Dobavit, "emptydir"},    {Deistvie::Dobavit, "line\nbreak.txt"},
        {Deistvie::Dobavit, "bad\xff.bin"}, {Deistvie::Zamenit, "changed"},
        {Deistvie::Zamenit, "n"},
    };
    EXPECT_EQ(plan, expected);

    // Has to be taken before SyncZadan, as it is the only record of what the run deletes or
    // replaces.
    const Snapshot before = Take(dir / "d/s");
    SyncZadan(app, t, false, false);
    const Snapshot after = Take(dir / "d/s");
    EXPECT_EQ(after, Take(dir / "s")) << "the copy is not identical to the source";
    // Every change on disk is in the plan, and nothing else is.
    std::set<std::string> changedOnDisk, planned;
    // Collects what vanished or differs. "n" counts here because its folder flag changes, while
    // "n/inside" counts because it is gone.
    for (const auto& [path, seen] : before)
        if (!after.contains(path) || !(after.at(path) == seen)) changedOnDisk.insert(path);
    for (const auto& [path, seen] : after)
        if (!before.contains(path)) changedOnDisk.insert(path);
    // Paths without their action: the 19 plan entries give 18 paths, since "n" occurs twice.
    for (const auto& [act, path] : plan)
        planned.insert(path);
    EXPECT_EQ(changedOnDisk, planned);
}

TEST_F(Plan, CopyOnlyFilesListsTheNamesInKuda) {
    File("s/x.txt", "1", kT);
    // Both files would land in "d" as "x.txt", so the second to be listed has to take another
    // name.
    File("s/sub/x.txt", "22", kT + 10);
    dir.Mkdir("d");
    app.opt.CopyOnlyFiles = true;
    QueuedRun& t = Queue("s", "d");
    std::string result;
    ASSERT_TRUE(AnalizZadan(app, t, "", result));
    const PlanZadan plan = PlanZadachi(app, t);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].act, Deistvie::Dobavit);
    EXPECT_EQ(plan.Path(plan[1]), "x_1.txt");
    // Two bytes is the size of "s/sub/x.txt", which shows that the renamed entry is the one from
    // the subfolder.
    EXPECT_EQ(plan[1].entry->Size, 2);
}

// The plan keeps each folder once; its paths, and their order, are those of whole strings.
TEST(PlanPaths, AreFolderAndNameAndSortAsWholePaths) {
    // Chosen where comparing folder and name separately would go wrong: '-' sorts before '/', so
    // "a-b" comes before "a/b" and "a/b-x" before "a/b/c". "a/b" is reached both from folder "a"
    // and from an empty folder, and "\xff" must sort as a high byte, not a negative one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "a"},   {"", "a-b"}, {"a", "b"},    {"a", "b"},  {"a/b", "c"},  {"a", "b-x"},
        {"a/", "z"}, {"ab", ""},  {"a", "\xff"}, {"", "a/b"}, {"a/b/c", "d"}};
    // Growing a deque at its end leaves earlier elements in place, so a plan item that refers to
    // its entry stays valid; a growing vector would move them.
    std::deque<AListFiles> entries;
    PlanZadan plan;
    for (const auto& [folder, name] : cases) {
        entries.emplace_back().Name = name;
        plan.Add(Deistvie::Dobavit, folder, entries.back());
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [folder, name] = cases[i];
        // A slash is added only where the folder lacks one: "a/" with "z" gives "a/z", and "ab"
        // with an empty name gives "ab/".
        const std::string whole =
            folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
        EXPECT_EQ(plan.Path(plan[i]), whole);
        // Compares each pair in both directions and each item with itself, so equal paths must be
        // less in neither direction.
        for (std::size_t j = 0; j < cases.size(); ++j)
            EXPECT_EQ(plan.PathLess(plan[i], plan[j]), plan.Path(plan[i]) < plan.Path(plan[j]))
                << plan.Path(plan[i]) << " / " << plan.Path(plan[j]);
    }
}

}  // namespace
}  // namespace zd

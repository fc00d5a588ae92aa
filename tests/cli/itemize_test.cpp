// --itemize lists, entry by entry, what the run that follows does.
#include <algorithm>
#include <set>

#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

// Holds the --itemize listing against a fixed tree of differences and against what a real run
// changes on disk. The fixture builds a source and an older copy with an unchanged file, a changed
// one, new ones and leftovers, some under names that need escaping. The text test reads the lines
// of a dry run. The JSON test depends on its order of dry run, snapshot, real run, snapshot,
// because it compares the plan with the difference between the two snapshots.
class ItemizeTest : public CliTest {
  protected:
    void SetUp() override {
        tmp.Write("src/keep.txt", "same");
        tmp.Write("dst/src/keep.txt", "same");
        // Content and mtime agree on both sides, so keep.txt must not turn up in either listing.
        tmp.SetMtime("src/keep.txt", 1700000000);
        tmp.SetMtime("dst/src/keep.txt", 1700000000);
        tmp.Write("src/changed.txt", "longer text");
        tmp.Write("dst/src/changed.txt", "short");
        tmp.SetMtime("dst/src/changed.txt", 1600000000);
        tmp.Write("src/new/deep.txt", "1234567");
        tmp.Write("src/line\nbreak", "nl");
        tmp.Write("src/bad\xff\\name", "latin");
        tmp.Write("dst/src/extra/old.txt", "old");
        tmp.Write("dst/src/gone\x01.txt", "x");
    }
};

// A path of the JSON output back in bytes (see --help: \xNN and doubled backslashes).
std::string Bytes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The doubled backslash is tested first, so that an escaped backslash before an x is not
        // taken for a byte escape. At the last character text[i + 1] is the terminating null,
        // which matches neither test.
        if (text[i] == '\\' && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's ++i this passes all four characters: \xff gives the byte
            // 255 and the scan goes on after the second f.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(ItemizeTest, LinesInTheMannerOfRsync) {
    const CliResult r = Run({"-n", "-i", src, dst});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.out.substr(at, nl - at));
    ASSERT_FALSE(lines.empty());
    lines.pop_back();  // the task's own line
    // Deletions must come before the rest; comparing sets leaves their order among themselves
    // open.
    const std::vector<std::string> deletions(lines.begin(), lines.begin() + 3);
    const std::set<std::string> expectedDeletions = {
        "*deleting                3 extra/old.txt",
        "*deleting                - extra/",
        "*deleting                1 gone\\#001.txt",
    };
    EXPECT_EQ(std::set(deletions.begin(), deletions.end()), expectedDeletions);
    const std::set<std::string> rest(lines.begin() + 3, lines.end());
    // Names are escaped in octal: 0xff is \#377 and the backslash, 92, is \#134. changed.txt shows
    // s and t because its size, 11 against 5, and its mtime both differ.
    const std::set<std::string> expectedRest = {
        "cd+++++++++              - new/",
        ">f+++++++++              7 new/deep.txt",
        ">f+++++++++              2 line\\#012break",
        ">f+++++++++              5 bad\\#377\\#134name",
        ">f.st......             11 changed.txt",
    };
    EXPECT_EQ(rest, expectedRest);
    // Three deletions and five others; the sets above would hide a line printed twice.
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_LT(std::find(lines.begin(), lines.end(), "cd+++++++++              - new/"),
              std::find(lines.begin(), lines.end(), ">f+++++++++              7 new/deep.txt"))
        << "a new folder comes before its contents";
}

TEST_F(ItemizeTest, JsonEntriesEqualWhatTheRunThenDoes) {
    const auto entries = [](const std::vector<Json>& out) {
        std::set<std::pair<std::string, std::string>> set;
        for (const Json& j : out)
            if (j.contains("action"))
                set.insert(
                    {j.at("action").get<std::string>(), Bytes(j.at("path").get<std::string>())});
        return set;
    };
    const std::vector<Json> dry = RunJson({"-n", "-i", "--json", src, dst});
    const auto planned = entries(dry);
    ASSERT_FALSE(planned.empty());
    for (const Json& j : dry) {
        if (!j.contains("action")) continue;
        EXPECT_EQ(j.at("copy").get<std::string>(), copy);
        EXPECT_EQ(j.at("kind").get<std::string>(), j.at("size").is_null() ? "folder" : "file");
    }
    const std::set<std::pair<std::string, std::string>> expected = {
        {"delete", "extra/old.txt"}, {"delete", "extra"},
        {"delete", "gone\x01.txt"},  {"add", "new"},
        {"add", "new/deep.txt"},     {"add", "line\nbreak"},
        {"add", "bad\xff\\name"},    {"replace", "changed.txt"},
    };
    EXPECT_EQ(planned, expected);

    // Taken after the dry run: had that already changed the copy, the difference found below would
    // fall short of the list.
    const auto before = Snapshot(copy, false);
    const std::vector<Json> real = RunJson({"-i", "--json", src, dst});
    const auto after = Snapshot(copy, false);
    EXPECT_EQ(entries(real), planned) << "a real run lists what the dry run did";
    std::set<std::string> changedOnDisk, listed;
    for (const auto& [path, what] : before)
        if (!after.contains(path) || after.at(path) != what) changedOnDisk.insert(path);
    // The loop above finds what vanished or changed; paths that exist just in the later snapshot
    // need this one.
    for (const auto& [path, what] : after)
        if (!before.contains(path)) changedOnDisk.insert(path);
    for (const auto& [action, path] : planned)
        listed.insert(path);
    EXPECT_EQ(changedOnDisk, listed);
    EXPECT_EQ(Snapshot(copy, false), Snapshot(src, false));
}

}  // namespace
}  // namespace zd::test

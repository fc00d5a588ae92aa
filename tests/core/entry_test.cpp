#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/compact_name.h"
#include "core/records.h"

namespace zd {
namespace {

using namespace std::string_literals;

// Names on both sides of the 15 bytes kept in place, and bytes that are no text.
const std::vector<std::string> kNames = {
    "",
    "a",
    "fifteen-bytes.x",   // 15: the longest kept in place
    "sixteen-bytes.xy",  // 16: the shortest on the heap
    std::string(300, 'n'),
    "\xff\xfe\x80\xc3",                      // not UTF-8
    "a\0b"s,                                 // an embedded NUL, in place
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0x"s,  // and on the heap
    "\xd0\xb8\xd0\xbc\xd1\x8f",              // UTF-8
};

TEST(CompactName, HoldsEveryByteOfShortAndLongNames) {
    for (const std::string& s : kNames) {
        const CompactName n(s);
        EXPECT_EQ(std::string_view(n), s);
        EXPECT_EQ(n.size(), s.size());
        EXPECT_EQ(n.empty(), s.empty());
        const CompactName copy(n);
        EXPECT_EQ(std::string_view(copy), s);
        CompactName from(copy);
        const CompactName moved(std::move(from));
        EXPECT_EQ(std::string_view(moved), s);
        EXPECT_TRUE(from.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
        EXPECT_EQ("/dir/" + moved, "/dir/" + s);
    }
    EXPECT_TRUE(CompactName().empty());
}

TEST(CompactName, AssignsAcrossInlineAndHeapForms) {
    for (const std::string& a : kNames) {
        for (const std::string& b : kNames) {
            CompactName n(a);
            n = b;  // from std::string
            EXPECT_EQ(std::string_view(n), b);
            n = CompactName(a);  // by move
            EXPECT_EQ(std::string_view(n), a);
            const CompactName other(b);
            n = other;  // by copy
            EXPECT_EQ(std::string_view(n), b);
            EXPECT_EQ(std::string_view(other), b);
            n = std::string_view(a);
            EXPECT_EQ(std::string_view(n), a);
        }
        CompactName n(a);
        n = std::string_view(n).substr(a.empty() ? 0 : 1);  // from its own bytes
        EXPECT_EQ(std::string_view(n), a.substr(a.empty() ? 0 : 1));
        const CompactName& same = n;
        n = same;
        EXPECT_EQ(std::string_view(n), a.substr(a.empty() ? 0 : 1));
    }
    CompactName n;
    n = "literal";
    EXPECT_EQ(std::string_view(n), "literal");
}

TEST(CompactName, ComparesAsItsBytes) {
    for (const std::string& a : kNames) {
        for (const std::string& b : kNames) {
            const CompactName na(a), nb(b);
            EXPECT_EQ(na == nb, a == b);
            EXPECT_EQ(na == std::string_view(b), a == b);
            EXPECT_EQ(na <=> nb, a <=> b);
            EXPECT_EQ(na <=> std::string_view(b), a <=> b);
        }
    }
    EXPECT_TRUE(CompactName("x") == "x");
    EXPECT_TRUE(CompactName("\xff") > "a");  // bytes compare unsigned
}

// A folder's children and a flat-list file's path share one pointer; which one it holds does not
// depend on the entry's Size, which the scan sets after the path.
TEST(EntrySlot, HoldsChildrenOrPathWhateverTheSize) {
    AListFiles file;
    file.SetPath("/src/dir/f");
    EXPECT_TRUE(file.IsFolder());  // Size is still -1 here
    file.Size = 7;
    EXPECT_EQ(file.Path(), "/src/dir/f");
    EXPECT_FALSE(file.Papka);
    EXPECT_EQ(file.Papka.get(), nullptr);
    file.SetPath("/src/other");
    EXPECT_EQ(file.Path(), "/src/other");

    AListFiles folder;
    folder.Papka = std::make_unique<SpisokFiles>();
    folder.Papka->push_back(std::move(file));
    folder.Size = kNetronuta;
    ASSERT_TRUE(folder.Papka);
    EXPECT_EQ(folder.Path(), "");
    EXPECT_EQ((*folder.Papka)[0].Path(), "/src/other");

    SpisokFiles list;
    list.push_back(std::move(folder));
    list.emplace_back().SetPath("/p");
    std::swap(list[0], list[1]);
    EXPECT_EQ(list[0].Path(), "/p");
    EXPECT_EQ(list[1].Papka->size(), 1u);
    EXPECT_FALSE(folder.Papka);  // NOLINT(bugprone-use-after-move): moved-from holds nothing
}

}  // namespace
}  // namespace zd

// A history entry as a journal line and back: every field, paths that are not UTF-8, and
// lines that are not entries.
#include "core/journal_line.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

AListZadany Entry(const std::string& path) {
    AListZadany e;
    e.DT = 46007.5123456;
    e.Vrem = 12.5 / kSecPerDay;
    e.Size = 5'000'000'000;
    e.Puti = path + "  ->  /b  -  \"done\"\ttab\nline";
    e.Otkuda = path;
    e.Kuda = "/b";
    e.Sboi = {{path + "/f", "copy", "No space left on device"}};
    e.kept = 3;
    e.keptBytes = 4'000'000'000;
    return e;
}

TEST(JournalLine, EntriesComeBackAsTheyWere) {
    const std::string paths[] = {
        "/plain",
        "/Юникод/ünï 😀",
        std::string("/bad\xff\x80-\xc3(", 10),  // bytes that are not UTF-8
        "/back\\slash/\x01ctl",
    };
    for (const std::string& path : paths) {
        const AListZadany e = Entry(path);
        const std::string line = StrokaZhurnala(e, 4242);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto z = RazobratStroku(line);
        ASSERT_TRUE(z) << line;
        EXPECT_EQ(z->pid, 4242);
        EXPECT_NEAR(z->entry.DT, e.DT, 1e-9);
        EXPECT_NEAR(z->entry.Vrem * kSecPerDay, 12.5, 1e-6);
        EXPECT_EQ(z->entry.Size, e.Size);
        EXPECT_EQ(z->entry.Puti, e.Puti);
        EXPECT_EQ(z->entry.Otkuda, path);
        EXPECT_EQ(z->entry.Kuda, "/b");
        ASSERT_EQ(z->entry.Sboi.size(), 1u);
        EXPECT_EQ(z->entry.Sboi[0].path, path + "/f");
        EXPECT_EQ(z->entry.Sboi[0].error, "No space left on device");
        EXPECT_EQ(z->entry.kept, 3);
        EXPECT_EQ(z->entry.keptBytes, 4'000'000'000);
    }
}

// A run that kept no versions writes its line as before, and a line written before versions
// existed loads with none.
TEST(JournalLine, VersionCountsOnlyWhereARunKeptSome) {
    AListZadany e;
    e.DT = 45000;
    e.Size = 7;
    e.Puti = "run";
    EXPECT_EQ(StrokaZhurnala(e, 1).find("kept"), std::string::npos);
    const auto old =
        RazobratStroku(R"({"pid":9,"dt":45000,"seconds":1.5,"size":7,"text":"run","source":"/a",)"
                       R"("dest":"/b","failed":[]})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->entry.kept, 0);
    EXPECT_EQ(old->entry.keptBytes, 0);
}

TEST(JournalLine, AnEntryWithoutDurationOrFailures) {
    AListZadany e;
    e.DT = 45000;
    e.Size = 0;
    e.Puti = "identical";
    const auto z = RazobratStroku(StrokaZhurnala(e, 1));
    ASSERT_TRUE(z);
    EXPECT_LT(z->entry.Vrem, 0);
    EXPECT_TRUE(z->entry.Sboi.empty());
}

TEST(JournalLine, ALongFailureListIsCut) {
    AListZadany e;
    e.Sboi.resize(kZhurnalMaxSboev + 50, FailedOp{"/p", "delete", "EIO"});
    const auto z = RazobratStroku(StrokaZhurnala(e, 1));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->entry.Sboi.size(), kZhurnalMaxSboev);
}

TEST(JournalLine, DamagedLinesAreNotEntries) {
    const std::string good = StrokaZhurnala(Entry("/a"), 7);
    ASSERT_TRUE(RazobratStroku(good));
    const std::string damaged[] = {
        "",
        "garbage",
        good.substr(0, good.size() / 2),     // cut off
        good + "x",                          // trailing rubbish
        "{\"pid\":1,\"size\":3}",            // no start moment
        "{\"dt\":1,\"text\":\"\\u12\"}",     // a broken escape
        "{\"dt\":1,\"text\":\"\\ud800x\"}",  // a lone high surrogate
        "[1,2,3]",
    };
    for (const std::string& line : damaged)
        EXPECT_FALSE(RazobratStroku(line)) << line;
}

}  // namespace
}  // namespace zd

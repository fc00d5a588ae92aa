/*
 * Checks the table of interface texts: its built-in languages, lookup and length-limited fetching
 * by entry number, and replacement while another thread reads. BuiltinTable gives one language's
 * fixed texts, while a StrTab holds the set in use, which LoadLines and LoadBuiltin exchange.
 */
#include "core/strtab.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/utf.h"

namespace zd {
namespace {

TEST(StrTab, BuiltinTablesHaveAllEntriesOfTheSameMeaning) {
    for (int lang = 0; lang < 3; ++lang) {
        const auto& t = BuiltinTable(lang);
        ASSERT_EQ(t.size(), static_cast<std::size_t>(kStrTabSize));
        for (const auto& s : t) {
            EXPECT_GE(Utf16Length(s), 1u);
            EXPECT_LE(Utf16Length(s), 147u);
        }
    }
    EXPECT_EQ(BuiltinTable(0)[117], "Сохранить изменения до закрытия программы");
    EXPECT_EQ(BuiltinTable(1)[117], "Захаваць змены да закрыцця праграмы");
    EXPECT_EQ(BuiltinTable(2)[117], "Зберегти зміни до закриття програми");
    // An unknown language number falls back to language 0; comparing addresses shows that it is
    // the very same table, not an equal one.
    EXPECT_EQ(&BuiltinTable(7), &BuiltinTable(0));
}

// The texts the engine, the failures view and zelvo-sync take from the table since it outgrew
// the first one: every language has its own, and the Russian ones are the program's own words.
TEST(StrTab, EntriesAfterTheFirstTableAreTranslated) {
    EXPECT_EQ(BuiltinTable(0).at(kStrErrorCount), "Ошибок");
    EXPECT_EQ(BuiltinTable(0).at(kMsgCopyInUse), "Папка копии занята другой синхронизацией");
    EXPECT_EQ(BuiltinTable(0).at(kStrFailurePath), "Путь");
    EXPECT_EQ(BuiltinTable(1).at(kStrErrorCount), "Памылак");
    EXPECT_EQ(BuiltinTable(2).at(kStrErrorCount), "Помилок");
    for (int n = kFirstTableSize; n < kStrTabSize; ++n) {
        const auto i = static_cast<std::size_t>(n);
        EXPECT_NE(BuiltinTable(0)[i], BuiltinTable(1)[i]) << n;
        EXPECT_NE(BuiltinTable(0)[i], BuiltinTable(2)[i]) << n;
    }
}

TEST(StrTab, LookupPastTheEndIsEmpty) {
    StrTab t;
    EXPECT_EQ(t(168), "Посчитать");
    EXPECT_EQ(t(kStrTabSize), "");
    EXPECT_EQ(t(100000), "");
    EXPECT_EQ(t(-1), "");
    t.LoadLines(std::vector<std::string>(120, "x"));
    EXPECT_EQ(t.Count(), 120u);
    // 130 is a valid number in the built-in table, but only 120 lines are loaded now: the limit
    // follows the current contents.
    EXPECT_EQ(t(130), "");
    t.LoadBuiltin(2);
    EXPECT_EQ(t(1), "Увага");
}

TEST(StrTab, FetchChecksLengthInCharacters) {
    StrTab t;
    t.LoadLines({"", "abc", "жжж"});
    EXPECT_FALSE(t.Fetch(0, 10));
    EXPECT_EQ(t.Fetch(1, 3), "abc");
    EXPECT_FALSE(t.Fetch(1, 2));
    // Three Cyrillic letters take six bytes in UTF-8, so this passes a limit of 3 only if
    // characters are counted. Entry 0 fails above because it is empty, although it fits.
    EXPECT_EQ(t.Fetch(2, 3), "жжж");
    EXPECT_FALSE(t.Fetch(5, 3));
}

TEST(StrTab, ReadersSeeWholeEntriesWhileTheTableIsReplaced) {
    StrTab t;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            const std::string s = t(1);
            // A failed ASSERT returns from this lambda only, so the main thread still gets to
            // join.
            ASSERT_TRUE(s == "Внимание" || s == "Увага" || s.empty());
        }
    });
    for (int i = 0; i < 2000; ++i)
        t.LoadBuiltin(i % 3);
    stop = true;
    reader.join();
}

}  // namespace
}  // namespace zd

/*
 * Encodes the options and per-task settings of one App as text and decodes them into another. The
 * reading App gets its tasks first, because a record is matched by its two paths to a task already
 * in the list, and by order where several tasks share both paths. The remaining cases cover
 * defaults, foreign or newer texts, and lines the reader does not know.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include "core/schedule.h"
#include "tests/support/fakes.h"

namespace zd {
namespace {

// The fakes are fixture members, so they outlive the Apps, which are locals of the test bodies and
// share them.
struct SettingsFileTest : ::testing::Test {
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;

    // The list holds a shared pointer, so the returned reference stays good when later tasks make
    // the list grow.
    static AListZadan& AddTask(App& app, const std::string& from, const std::string& to) {
        auto t = std::make_shared<AListZadan>();
        InitZadan(*t, Weekdays::None);
        t->Otkuda = from;
        t->Kuda = to;
        app.LisZadan.push_back(t);
        return *t;
    }
    std::unique_ptr<App> NewApp() { return std::make_unique<App>(bridge, clock, fs); }
};

TEST_F(SettingsFileTest, EverySettingComesBackByteForByte) {
    auto app = NewApp();
    // Leading blanks, a tab, backslashes and a control byte would be easy to lose or misread in a
    // text made of lines and words.
    app->opt.excludePatterns = {"*.tmp", "  lead", "tab\there", "back\\slash\\", "\x7f"};
    app->opt.keepVersionsDays = 30;
    app->opt.versionsCapMb = 5000;
    AListZadan& a = AddTask(*app, "/home/caf\xe9 \xff", "/backup/x y");
    a.excludePatterns = {"cache/", "na\xefve\\ ", "\\#x"};
    a.deleteExcluded = true;
    a.keepVersionsDays = 7;
    a.versionsCapMb = -1;
    AddTask(*app, "", "/b");  // no settings of its own: no record
    // The task before has the same paths but no record, so this record must still land on the
    // second of the two.
    AddTask(*app, "", "/b").excludePatterns = {"x"};
    const std::string text = EncodeSettingsFile(*app);

    auto other = NewApp();
    AddTask(*other, "/home/caf\xe9 \xff", "/backup/x y");
    AddTask(*other, "", "/b");
    AddTask(*other, "", "/b");
    ASSERT_EQ(DecodeSettingsFile(*other, text), SettingsFileRead::Read);
    EXPECT_EQ(other->opt, app->opt);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<TaskSettings&>(*other->LisZadan[i]),
                  static_cast<TaskSettings&>(*app->LisZadan[i]))
            << i;
    EXPECT_EQ(text.find("task \\e /b 0"), std::string::npos) << text;
}

// An older program may reorder and delete tasks: each record still finds its own task, and a
// record whose task went is dropped at the next save.
TEST_F(SettingsFileTest, RecordsFollowTheirTasksAndGoWithThem) {
    auto app = NewApp();
    AddTask(*app, "/a", "/k").excludePatterns = {"first"};
    AddTask(*app, "/a", "/k").excludePatterns = {"second"};
    AddTask(*app, "/gone", "/k").excludePatterns = {"gone"};
    AddTask(*app, "/c", "/k").deleteExcluded = true;
    const std::string text = EncodeSettingsFile(*app);

    auto other = NewApp();
    // "/c" has moved to the front and "/gone" is missing, so matching by list index would fail;
    // the two equal tasks take their records in order.
    AddTask(*other, "/c", "/k");
    AddTask(*other, "/a", "/k");
    AddTask(*other, "/a", "/k");
    ASSERT_EQ(DecodeSettingsFile(*other, text), SettingsFileRead::Read);
    EXPECT_TRUE(other->LisZadan[0]->deleteExcluded);
    EXPECT_EQ(other->LisZadan[1]->excludePatterns, std::vector<std::string>{"first"});
    EXPECT_EQ(other->LisZadan[2]->excludePatterns, std::vector<std::string>{"second"});
    EXPECT_EQ(EncodeSettingsFile(*other).find("gone"), std::string::npos);
}

TEST_F(SettingsFileTest, DefaultsNeedNoFile) {
    auto app = NewApp();
    AddTask(*app, "/a", "/k");
    EXPECT_EQ(EncodeSettingsFile(*app), "");
}

TEST_F(SettingsFileTest, OtherTextsChangeNothingAndUnknownLinesAreSkipped) {
    struct Case {
        std::string text;
        SettingsFileRead result;
        std::vector<std::string> patterns;
    };
    // "kept" survives unless the result is Read, which replaces the old patterns. In the fourth
    // text an unknown word, a missing value and a surplus word each cost just their own line. In
    // the last, the pattern belongs to a task that is not there and must not end up among the
    // App's own options.
    const Case cases[] = {
        {"ZelvoDumaris-settings 2\nexclude x\n", SettingsFileRead::Newer, {"kept"}},
        {"something else\nexclude x\n", SettingsFileRead::NotOurs, {"kept"}},
        {"", SettingsFileRead::NotOurs, {"kept"}},
        {"ZelvoDumaris-settings 1\nexclude x\ncolour blue\nexclude\nexclude y z\n",
         SettingsFileRead::Read,
         {"x"}},
        {"ZelvoDumaris-settings 1\ntask /nowhere /k 0\nexclude lost\n", SettingsFileRead::Read, {}},
    };
    for (const Case& c : cases) {
        auto app = NewApp();
        app->opt.excludePatterns = {"kept"};
        EXPECT_EQ(DecodeSettingsFile(*app, c.text), c.result) << c.text;
        EXPECT_EQ(app->opt.excludePatterns, c.patterns) << c.text;
    }
}

}  // namespace
}  // namespace zd

/*
 * Checks the small helpers that the rest of the program leans on: size and path texts, weekday
 * masks, the countdown to a task's next start, history entries, dialogs, fault messages, waiting
 * and default values. Most tests set a field of an App built on a fake bridge and a fake clock,
 * call one helper, and read the result from the App or from what the bridge recorded. Reading
 * recorded events or boxes also clears them, so the order of those calls matters.
 */
#include "core/app_state.h"
#include "core/formatting.h"
#include "core/history.h"
#include "core/schedule.h"
#include "ui/desktop_bridge.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace zd {
namespace {

// The App works on the fakes declared before it, so a test steers time through clock and sees
// sounds and boxes through bridge.
struct HelpersTest : ::testing::Test {
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
};

// An empty path stays empty, since adding a slash would turn it into the root folder.
TEST(DobavSlash, AppendsOneSlashUnlessEmptyOrPresent) {
    EXPECT_EQ(DobavSlash(""), "");
    EXPECT_EQ(DobavSlash("/"), "/");
    EXPECT_EQ(DobavSlash("/data/"), "/data/");
    EXPECT_EQ(DobavSlash("/data"), "/data/");
}

TEST_F(HelpersTest, FormatRazmerUnitsAndSeparator) {
    // Set here because the expected texts use a comma, which must come from the format settings.
    app.fmt.decimalSep = ",";
    const struct {
        std::int64_t bytes;
        std::string text;
    } cases[] = {
        {0, "0"},
        {1023, "1023 байт"},
        {-5, "-5 байт"},
        {1024, "1 Кб"},
        {1536, "1,5 Кб"},
        {1048576, "1 Мб"},
        {1073741824, "1 Гб"},
        {1610612736 + 10737418, "1,51 Гб"},
    };
    // Units change at powers of 1024 and trailing zeros are dropped: 1536 / 1024 is "1,5", while
    // 1024 is plain "1". Zero has no unit, and negative sizes stay in bytes.
    for (const auto& c : cases)
        EXPECT_EQ(FormatRazmer(app, c.bytes), c.text) << c.bytes;
    EXPECT_EQ(FormatRazmerSkob(app, 0), "");
    EXPECT_EQ(FormatRazmerSkob(app, -1), "");
    EXPECT_EQ(FormatRazmerSkob(app, 2048), "  ( 2 Кб )");
}

// Both texts point from the first argument to the second; false only moves the second one to the
// left.
TEST(TekstPuti, ArrowFollowsDirection) {
    EXPECT_EQ(TekstPuti("/a", "/b", true), "/a  ->  /b");
    EXPECT_EQ(TekstPuti("/a", "/b", false), "/b  <-  /a");
}

TEST(WeekdayMask, RoundTripsAndKeepsBitZeroClear) {
    AListZadan t;
    InitZadan(t, Weekdays::Every);
    EXPECT_EQ(MaskaDnei(t), 254);
    InitZadan(t, Weekdays::None);
    t.DnNedel[0] = t.DnNedel[6] = true;  // Monday and Sunday
    EXPECT_EQ(MaskaDnei(t), 0x82);
    // The mask replaces all seven days, so Monday and Sunday set above are cleared as well.
    DniIzMaski(t, 0x01);  // bit 0 means nothing
    EXPECT_EQ(MaskaDnei(t), 0);
    DniIzMaski(t, 0x14);  // Tuesday, Thursday
    EXPECT_TRUE(t.DnNedel[1] && t.DnNedel[3]);
    EXPECT_EQ(MaskaDnei(t), 0x14);
}

// A reused task must carry nothing over. Sizes go back to -1 and not 0, because 0 is a possible
// real size.
TEST(InitZadanTest, ResetsEveryField) {
    AListZadan t;
    t.Otkuda = "x";
    t.SizeO = 5;
    t.Ostal = 2;
    t.BilZadan = true;
    InitZadan(t, Weekdays::None);
    EXPECT_EQ(t.Otkuda, "");
    EXPECT_EQ(t.SizeO, -1);
    EXPECT_EQ(t.SizeK, -1);
    EXPECT_EQ(t.Ostal, 0);
    EXPECT_FALSE(t.BilZadan);
}

// Ostal is the time left in days. A dated task counts to Date + Time and goes negative once that
// has passed; a weekly one counts to the next marked day whose time is still ahead.
TEST_F(HelpersTest, PereschetOstalDatedWeeklyAndEmpty) {
    // 2024-01-10 is a Wednesday; now = 10:00.
    const double today = static_cast<double>(DaysFromCivil(2024, 1, 10));
    clock.Set(today + 10.0 / 24);
    auto add = [&](std::int32_t date, double time, std::uint8_t mask) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, Weekdays::None);
        t->Date = date;
        t->Time = time;
        DniIzMaski(*t, mask);
        // A marker value: the task with neither date nor weekday must still hold 42 afterwards,
        // which shows that the recount skips it.
        t->Ostal = 42;
        app.LisZadan.push_back(std::move(t));
    };
    add(static_cast<std::int32_t>(today) + 1, 12.0 / 24, 0);  // tomorrow 12:00
    add(0, 11.0 / 24, 1u << 3);                               // Wednesday 11:00: in one hour
    add(0, 9.0 / 24, 1u << 3);                                // Wednesday 09:00: next week
    add(0, 9.0 / 24, 1u << 4);                                // Thursday 09:00
    add(0, 9.0 / 24, 0);                                      // no day at all
    add(static_cast<std::int32_t>(today) - 1, 0.5, 0);        // in the past
    PereschetOstal(app);
    EXPECT_NEAR(app.LisZadan[0]->Ostal, 1 + 2.0 / 24, 1e-9);
    EXPECT_NEAR(app.LisZadan[1]->Ostal, 1.0 / 24, 1e-9);
    // Today's 09:00 passed an hour ago, so the next start is seven days minus one hour away.
    EXPECT_NEAR(app.LisZadan[2]->Ostal, 7 - 1.0 / 24, 1e-9);
    EXPECT_NEAR(app.LisZadan[3]->Ostal, 1 - 1.0 / 24, 1e-9);
    EXPECT_EQ(app.LisZadan[4]->Ostal, 42);
    EXPECT_LT(app.LisZadan[5]->Ostal, 0);
}

TEST_F(HelpersTest, HistoryEntryAddedThenCompleted) {
    // The entry is added while its size is still unknown, hence -1. The returned handle is what
    // ZavershZadany later uses to fill in the final text and size.
    const PLisZadany h = DobavZadany(app, "/a  ->  /b", "/a", "/b", -1, -1.0, 45000.25);
    ASSERT_EQ(app.LisZadany.size(), 1u);
    EXPECT_EQ(h->Size, -1);
    EXPECT_EQ(h->DT, 45000.25);
    ZavershZadany(app, h, "done", 10, 0.001);
    EXPECT_EQ(h->Puti, "done");
    EXPECT_EQ(h->Size, 10);
}

TEST_F(HelpersTest, TekstDataVremyaPolnyiUsesLiteralDotsAndLocaleColon) {
    app.fmt.timeSep = "-";
    const TDateTime t = EncodeDateTime({2024, 1, 5, 14, 3, 27, 0});
    EXPECT_EQ(TekstDataVremyaPolnyi(app, t), "05.01.2024   14-03-27");
}

TEST_F(HelpersTest, ZvukSignalFollowsOptionButDialogsAlwaysBeep) {
    app.opt.IspZvuk = false;
    ZvukSignal(app);
    OknoPredupr(app, "x", Warning::Always, 2);
    // The only beep is the dialog's, sounded before its box; the ZvukSignal call before it stayed
    // silent.
    EXPECT_EQ(bridge.TakeEvents(), (std::vector<std::string>{"beep:info", "box:ok"}));
    app.opt.IspZvuk = true;
    ZvukSignal(app);
    EXPECT_EQ(bridge.TakeEvents(), (std::vector<std::string>{"beep:info"}));
}

TEST_F(HelpersTest, DialogsPadTextAndObeyWarningOption) {
    OknoPredupr(app, "msg", Warning::Suppressible, 1);
    auto boxes = bridge.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string(15, ' ') + "msg" + std::string(15, ' '));
    EXPECT_EQ(boxes[0].caption, "Внимание");
    EXPECT_EQ(boxes[0].picture, 1);
    EXPECT_EQ(bridge.TakeEvents().front(), "beep:exclamation");

    // Scripts the user's reply to the next question.
    bridge.answers = {false};
    EXPECT_FALSE(OknoVopros(app, "q"));
    EXPECT_EQ(bridge.TakeBoxes().at(0).buttons, Buttons::YesNo);

    app.opt.PokPreduprOkn = false;
    // Drops the events left by the earlier dialogs, so that the emptiness check below covers only
    // the two suppressed calls.
    bridge.TakeEvents();
    OknoPredupr(app, "hidden", Warning::Suppressible, 0);
    // With warning windows off, a question is not shown and counts as answered yes, so callers go
    // ahead.
    EXPECT_TRUE(OknoVopros(app, "q"));
    EXPECT_TRUE(bridge.TakeEvents().empty());
    OknoPredupr(app, "always", Warning::Always, 2);
    EXPECT_EQ(bridge.TakeBoxes().size(), 1u);
}

// A desktop whose UI thread runs posted calls only when the test says so.
struct LaterBridge final : test::FakeBridge {
    void Post(std::function<void()> fn) override { later.push_back(std::move(fn)); }
    std::vector<std::function<void()>> later;
};

// A fault is told without holding the run up: its box comes from a posted call; whether there
// is one is decided by the options when the fault happens. Only an unsaved data file is told
// with warning windows off.
TEST(DesktopFaults, ArePostedAndFollowTheWarningOption) {
    const struct {
        Fault fault;
        bool warningsOn;
        int picture;  // -1: no box
    } cases[] = {
        {Fault::FolderNotCreated, true, 0},   {Fault::FolderNotCreated, false, -1},
        {Fault::DataFileUnreadable, true, 1}, {Fault::DataFileUnreadable, false, -1},
        {Fault::DataFileNotSaved, false, 1},
    };
    for (const auto& c : cases) {
        LaterBridge bridge;
        test::FakeClock clock;
        LinuxFileSystem fs;
        App app{bridge, clock, fs};
        app.opt.PokPreduprOkn = c.warningsOn;
        // The call goes through the App's bridge, so the message lands in LaterBridge's queue and
        // not on screen.
        app.bridge.Failure(app, c.fault, "what");
        // Flipping the option before the queued call runs proves that the decision was made when
        // the fault was reported.
        app.opt.PokPreduprOkn = !c.warningsOn;  // a later change decides nothing
        EXPECT_TRUE(bridge.TakeBoxes().empty());
        ASSERT_EQ(bridge.later.size(), c.picture < 0 ? 0u : 1u) << int(c.fault);
        if (c.picture < 0) continue;
        // Plays the UI thread's part; the box may appear only now.
        bridge.later.front()();
        const auto boxes = bridge.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string(15, ' ') + "what" + std::string(15, ' '));
        EXPECT_EQ(boxes[0].picture, c.picture) << int(c.fault);
    }
}

TEST_F(HelpersTest, ReportsAreCutAt255Characters) {
    std::string longReport;
    for (int i = 0; i < 300; ++i)
        longReport += "ж";
    DobavOtchet(app, longReport);
    ASSERT_EQ(app.LisVspOkn.size(), 1u);
    // The limit counts characters: 255 letters of two bytes each leave 510 bytes, with none cut in
    // half.
    EXPECT_EQ(app.LisVspOkn.front(), longReport.substr(0, 255 * 2));
    EXPECT_EQ(bridge.TakeEvents(), (std::vector<std::string>{"report"}));
}

TEST_F(HelpersTest, ZhdatMsProcessesAtLeastOnceAndSurvivesTickWrap) {
    clock.SetTickStep(0);
    clock.SetTickStep(100);
    // A wait of zero still lets the bridge process events once.
    ZhdatMs(app, 0);
    EXPECT_EQ(bridge.processed, 1);
    // The 32-bit counter wraps 256 ticks after this value. Elapsed time must come from unsigned
    // subtraction: after three steps of 100 the counter reads 44, and the difference is still 300.
    // Comparing with a wrapped end time of 244 would stop the wait too early, short of the five
    // rounds expected.
    clock.SetTick(0xFFFFFF00u);
    ZhdatMs(app, 500);
    EXPECT_EQ(bridge.processed, 1 + 5);
}

TEST(Defaults, FreshStateMatchesTheDocumentedDefaults) {
    const Options o;
    EXPECT_TRUE(o.IspZvuk && o.ZapuskSegodZadan && o.PokPreduprOkn && o.PokVspOkn &&
                o.UdalProshZadan && o.OsnPotok);
    EXPECT_FALSE(o.AutoZagr || o.VTray || o.NeUdal || o.UdalvKorzin || o.CopyOnlyFiles);
    EXPECT_EQ(o.VremPokVspOkn, 60);
    EXPECT_EQ(o.NoCopyZamenI, 1024);
    // The same 81 is expected at byte 7 of the empty image in datafile_test.cpp, so a new default
    // has to be changed in both tests.
    EXPECT_EQ(o.SkinIndex, 81);
    EXPECT_EQ(o.LangIndex, 0);
    const RunState r;
    EXPECT_FALSE(r.PauzaVse);
    EXPECT_TRUE(r.CopyFileGotov);
}

}  // namespace
}  // namespace zd

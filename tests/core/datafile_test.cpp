/*
 * Checks how the program's options, form state and task list are turned into a data file and read
 * back. Tests fill the fixture's App, then either look at the plain image from BuildImage or take
 * the LZSS-packed file from EncodeDataFile and load it into a second App. Fixed offsets and a
 * committed file pin the stored format, while round trips pin what a user gets back. The remaining
 * tests feed damaged or odd input, which must end in defaults or usable values and not in a crash.
 */
#include "core/datafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/image_io.h"
#include "core/lzss.h"
#include "core/schedule.h"
#include "core/utf.h"
#include "tests/support/fakes.h"

namespace zd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both the saving App and the ones Reload creates share this bridge, so a message box raised while
// loading can be read from the fixture.
struct DataFileTest : ::testing::Test {
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    // Declared last because it is built from the three members above; it is then also destroyed
    // before them.
    App app{bridge, clock, fs};

    // Returns a reference to the task itself, which lives on the heap, so earlier references stay
    // valid when later calls make LisZadan grow.
    AListZadan& AddTask(const std::string& from, const std::string& to) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, false);
        t->Otkuda = from;
        t->Kuda = to;
        app.LisZadan.push_back(std::move(t));
        return *app.LisZadan.back();
    }
    // The bytes of the data file for the state so far.
    Bytes Save() {
        // Encoding can also shorten strings in app itself, such as notes over 299 characters, so
        // values read after Save may differ from those assigned before it.
        Bytes file = EncodeDataFile(app);
        EXPECT_FALSE(file.empty());
        app.run.DannyeIzmeneny = false;
        return file;
    }
    // A fresh state that loads the bytes of a data file.
    std::unique_ptr<App> Reload(const Bytes& file) {
        auto other = std::make_unique<App>(bridge, clock, fs);
        ZagruzitIzBaitov(*other, file);
        return other;
    }
};

// Offsets are fixed up to byte 20, where the task records would start if there were any. The
// version text is a length byte of 5 followed by "2.26a", which puts its last letter at index 6.
TEST_F(DataFileTest, EmptyImageLayout) {
    const Bytes img = BuildImage(app);
    ASSERT_EQ(img.size(), 182u);
    EXPECT_EQ(Bytes(img.begin(), img.begin() + 7), (Bytes{6, 5, '2', '.', '2', '6', 'a'}));
    EXPECT_EQ(img[7], 81);  // skin
    EXPECT_EQ(Bytes(img.begin() + 16, img.begin() + 20), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(img[20], 0);  // LangIndex follows at once
    EXPECT_EQ(Bytes(img.begin() + 21, img.begin() + 23), (Bytes{0, 0}));  // empty LangFile
    EXPECT_EQ(img.back(), 6);
}

// The leading 16-bit count is four times the number of characters, so "AB" gives 8 and takes 2 + 8
// = 10 bytes. The characters come as 16-bit units, then a zero unit, then filler. The last two
// bytes are filler and are deliberately not compared.
TEST(ImageText, FourBytesPerCharacterWithZeroAndFiller) {
    ImageWriter w;
    w.Text("AB");
    const Bytes b = w.Take();
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{8, 0, 'A', 0, 'B', 0, 0, 0}));
    ImageReader r(b);
    EXPECT_EQ(r.Text(), "AB");
    EXPECT_TRUE(r.Ok());
}

TEST_F(DataFileTest, TaskRecordWeekdayByte) {
    AListZadan& t = AddTask("/a", "/b");
    // Day i is stored in bit i + 1, so days 0 and 6 give 0x02 + 0x80 = 0x82.
    t.DnNedel[0] = t.DnNedel[6] = true;
    AddTask("/c", "/d");
    const Bytes img = BuildImage(app);
    // A record: "/a" and "/b" (10 bytes each), an empty note (2), time (8), date (4), then the
    // weekday byte and the pause byte.
    const std::size_t weekday = 10 + 10 + 2 + 8 + 4, record = weekday + 2;
    // Records start at byte 20. The weekday offset is 34 and a record is 36 bytes long, so the two
    // bytes checked are 54 and 90.
    EXPECT_EQ(img[20 + weekday], 0x82);
    EXPECT_EQ(img[20 + record + weekday], 0x00);
}

TEST_F(DataFileTest, SaveAndLoadGiveBackOptionsTasksAndFormState) {
    app.opt.IspZvuk = false;
    app.opt.VremPokVspOkn = 86400;
    app.opt.NeUdal = true;
    app.opt.OsnPotok = false;
    app.opt.CopyRandonFilesPap = true;
    app.opt.NoCopyZamenI = 4096;
    app.opt.SkinIndex = 46;
    app.opt.LangIndex = 2;
    app.opt.LangFile = "English.lng";
    // The blanks and the tab around the path are there to be trimmed: "/src" is what must come
    // back.
    app.form = {321, "  /src\t", "/dst", 2};
    AListZadan& weekly = AddTask("/home/пользователь/Документы", "/media/backup");
    weekly.Prim = std::string(400, 'n');
    weekly.Time = 0.75;
    // 0x2A is bits 1, 3 and 5: Monday, Wednesday and Friday.
    DniIzMaski(weekly, 0x2A);
    weekly.NaPause = true;
    AListZadan& dated = AddTask("/x", "/y");
    dated.Date = 45500;
    dated.Time = 0.5;
    std::string note;
    // Each letter takes two bytes, so the limit of 299 must count characters: 598 bytes stay, and
    // no letter is split.
    for (int i = 0; i < 350; ++i)
        note += "ё";
    dated.Prim = note;
    const Bytes file = Save();
    EXPECT_EQ(weekly.Prim.size(), 299u);  // cut in memory too
    EXPECT_EQ(dated.Prim, note.substr(0, 299 * 2));

    const auto loaded = Reload(file);
    Options expected = app.opt;
    EXPECT_EQ(loaded->opt, expected);
    EXPECT_EQ(loaded->form.PaneWidth, 321);
    EXPECT_EQ(loaded->form.CopyBtn1, "/src");
    EXPECT_EQ(loaded->form.AktivnStranica, 2);
    ASSERT_EQ(loaded->LisZadan.size(), 2u);
    const AListZadan& w = *loaded->LisZadan[0];
    EXPECT_EQ(w.Otkuda, weekly.Otkuda);
    EXPECT_EQ(w.Prim, weekly.Prim);
    EXPECT_EQ(w.Time, 0.75);
    EXPECT_EQ(MaskaDnei(w), 0x2A);
    EXPECT_TRUE(w.NaPause);
    EXPECT_EQ(w.SizeO, -1);
    const AListZadan& d = *loaded->LisZadan[1];
    EXPECT_EQ(d.Date, 45500);
    EXPECT_EQ(d.Prim, dated.Prim);
    EXPECT_EQ(MaskaDnei(d), 0);
    EXPECT_TRUE(bridge.TakeBoxes().empty());
}

// The file written for a fixed set of options and tasks, byte for byte as the committed one:
// any change in what is stored, or how, shows here before it reaches a user's tasks.
TEST_F(DataFileTest, SavedFileMatchesTheCommittedOne) {
    // Every option whose default is checked in helpers_test.cpp gets a different value here, so
    // writing a default in its place would change the file.
    app.opt.IspZvuk = false;
    app.opt.AutoZagr = true;
    app.opt.VTray = true;
    app.opt.ZapuskVseZadan = true;
    app.opt.ZapuskSegodZadan = false;
    app.opt.ZakrProgPoslSync = true;
    app.opt.PokPreduprOkn = false;
    app.opt.PreduprOknEdintich = true;
    app.opt.PokVspOkn = false;
    app.opt.VspOknEdintich = true;
    app.opt.VremPokVspOkn = 7200;
    app.opt.UdalProshZadan = false;
    app.opt.NeUdal = true;
    app.opt.UdalvKorzin = true;
    app.opt.OsnPotok = false;
    app.opt.PokCopySkrytiPap = true;
    app.opt.CopyRandonFiles = true;
    app.opt.CopyRandonFilesPap = true;
    app.opt.CopyOnlyFiles = true;
    app.opt.NoCopyZamen = true;
    app.opt.NoCopyZamenI = 77;
    app.opt.SkinIndex = 12;
    app.opt.LangIndex = 3;
    app.opt.LangFile = "Belarusian.lng";
    app.form = {250, "/home/a", "/mnt/b", 1};
    AListZadan& weekly = AddTask("/home/пользователь/Документы", "/media/backup/");
    weekly.Prim = "weekly, Sundays and Wednesdays";
    weekly.Time = 0.8125;
    // 0x90 is bits 4 and 7, Thursday and Sunday in the mask's numbering. The note above is only
    // stored text.
    DniIzMaski(weekly, 0x90);
    // The folder name ends in two bytes that are not UTF-8, so the committed file also pins how
    // such bytes are stored.
    AListZadan& dated = AddTask("/srv/\xFF\xFE", "/mnt/копия");
    dated.Date = 46372;
    dated.Time = 0.25;
    dated.NaPause = true;
    AListZadan& daily = AddTask("/", "/backup");
    DniIzMaski(daily, 0xFE);
    daily.Prim = std::string(310, 'x');

    std::ifstream in(std::string(ZD_SOURCE_DIR) + "/tests/core/data/tasks_and_options.ofs",
                     std::ios::binary);
    // Without this stop, a missing file would read as empty and the failure below would look like
    // a change of format.
    ASSERT_TRUE(in);
    const Bytes committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The packed bytes are compared, so a change in how the compressor encodes the same image
    // fails here as well.
    EXPECT_EQ(Save(), committed);
}

// Content that cannot be unpacked as LZSS at all brings one message box. Content that carries the
// LZSS mark but is unusable falls back to defaults silently.
TEST_F(DataFileTest, UnreadableFilesLeaveDefaults) {
    struct Case {
        const char* what;
        Bytes content;
        int boxes;
    };
    HS_LZSS_Compress codec;
    // Packs an image the way a real file is packed, so that the damage lies in the image and not
    // in the compression. The buffer starts at the image's size and is cut to the n bytes the
    // codec reports.
    auto compress = [&](Bytes img) {
        Bytes out(img.size());
        std::uint32_t n = 0;
        EXPECT_EQ(
            codec.Compress(img.data(), out.data(), static_cast<std::uint32_t>(img.size()), &n, 4),
            0);
        out.resize(n);
        return out;
    };
    // The images hold a task and a changed option, so a loader that kept whatever it read before
    // noticing the damage would be caught.
    AddTask("/a", "/b");
    app.opt.NeUdal = true;
    Bytes otherVersion = BuildImage(app);
    otherVersion[6] = 'b';
    Bytes shortImage = BuildImage(app);
    // Even an image without tasks takes 182 bytes. The one task's record ends at byte 56 and is
    // therefore intact here, yet it must not be loaded.
    shortImage.resize(120);
    app.LisZadan.clear();
    app.opt = Options{};

    const Case cases[] = {
        {"not LZSS", Bytes(300, 'x'), 1},
        {"tiny", Bytes{'L'}, 1},
        {"other version", compress(otherVersion), 0},
        {"image shorter than its fields", compress(shortImage), 0},
        {"length word lies", {'L', 'Z', 'S', 'S', 0x7F, 0xFF, 0xFF, 0xFF, 14, 4, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const auto loaded = Reload(c.content);
        EXPECT_EQ(loaded->opt, Options{}) << c.what;
        EXPECT_TRUE(loaded->LisZadan.empty()) << c.what;
        // Taking the boxes also empties the list, so each case counts only its own.
        const auto boxes = bridge.TakeBoxes();
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(c.boxes)) << c.what;
        if (c.boxes) {
            EXPECT_NE(boxes[0].text.find("Не могу открыть фаил данных."), std::string::npos);
        }
    }
}

TEST_F(DataFileTest, PathsThatAreNotUtf8ComeBackByteForByte) {
    std::string odd = "/media/\xC0\xFF";
    // Appends every byte value except zero, most of them in sequences that are not UTF-8.
    for (int b = 1; b < 256; ++b)
        odd += static_cast<char>(b);
    AddTask(odd, "/backup/\xE9t\xE9");
    app.opt.LangFile = "l\xE4ng.lng";
    app.form.CopyBtn1 = "/src/\x80";
    const auto other = Reload(Save());
    ASSERT_EQ(other->LisZadan.size(), 1u);
    EXPECT_EQ(other->LisZadan[0]->Otkuda, Utf8Left(odd, 299));
    EXPECT_EQ(other->LisZadan[0]->Kuda, "/backup/\xE9t\xE9");
    EXPECT_EQ(other->opt.LangFile, "l\xE4ng.lng");
    EXPECT_EQ(other->form.CopyBtn1, "/src/\x80");
}

TEST_F(DataFileTest, ATaskTimeThatIsNoTimeOfDayIsClamped) {
    // A valid time is a fraction of a day, at least 0 and below 1. NaN fails both comparisons
    // below, so it cannot slip through them.
    for (const double time : {std::nan(""), 1e300, -5.0, HUGE_VAL})
        AddTask("/s", "/d").Time = time;
    const auto other = Reload(Save());
    ASSERT_EQ(other->LisZadan.size(), 4u);
    for (const auto& t : other->LisZadan) {
        EXPECT_GE(t->Time, 0.0);
        EXPECT_LT(t->Time, 1.0);
    }
}

// Nothing is asserted about what gets loaded; the test passes if every load returns.
TEST_F(DataFileTest, DamagedFilesNeverCrash) {
    for (int i = 0; i < 20; ++i)
        AddTask("/source/" + std::to_string(i), "/dest");
    const Bytes good = Save();
    for (std::size_t len = 0; len < good.size(); len += 7)
        Reload(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len)));
    // Flips one bit per load, starting at byte 10. A step of 13 moves through all eight bit
    // positions: bit 80 is byte 10 with mask 0x01, the next, bit 93, is byte 11 with mask 0x20.
    for (std::size_t bit = 80; bit < good.size() * 8; bit += 13) {
        Bytes bad = good;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        Reload(bad);
    }
}

}  // namespace
}  // namespace zd

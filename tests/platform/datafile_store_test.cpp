#include "platform/datafile_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "core/datafile.h"
#include "core/schedule.h"
#include "core/small_file.h"
#include "platform/temp_names.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

struct DataFileStoreTest : ::testing::Test {
    test::TempDir dir;
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
    DataFileStoreTest() { app.ProgDir = dir.path(); }

    void AddTask(const std::string& from) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, false);
        t->Otkuda = from;
        t->Kuda = "/backup";
        app.LisZadan.push_back(std::move(t));
    }
    // A fresh state that loads the file written so far.
    std::unique_ptr<App> Reload() {
        auto other = std::make_unique<App>(bridge, clock, fs);
        other->ProgDir = dir.path();
        ZagruzitDannye(*other);
        return other;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.insert(e.path().filename());
        return names;
    }
};

TEST_F(DataFileStoreTest, SaveWritesTheFileWholeAndClearsTheChangedFlag) {
    EXPECT_TRUE(Reload()->LisZadan.empty());  // no file yet: silent
    AddTask("/home/a");
    app.run.DannyeIzmeneny = true;
    ASSERT_TRUE(SohranitDannye(app));
    EXPECT_FALSE(app.run.DannyeIzmeneny);
    EXPECT_EQ(Names(), std::set<std::string>{kDataFileName});
    EXPECT_EQ(test::LStat(DataFilePath(app)).st_mode & 0777, 0644u);
    const auto loaded = Reload();
    ASSERT_EQ(loaded->LisZadan.size(), 1u);
    EXPECT_EQ(loaded->LisZadan[0]->Otkuda, "/home/a");
    EXPECT_TRUE(bridge.TakeBoxes().empty());
}

// A save killed while it writes (here by the file-size limit, whose signal ends the process)
// leaves the old file as it was and a temporary the next load removes, and nothing else.
TEST_F(DataFileStoreTest, AKilledSaveKeepsTheOldFileAndItsLeftoverGoesAtTheNextLoad) {
    AddTask("/home/old");
    ASSERT_TRUE(SohranitDannye(app));
    const std::string before = test::ReadAll(DataFilePath(app));
    for (int i = 0; i < 50; ++i)
        AddTask("/home/new/" + std::to_string(i));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit none{0, 0}, tiny{16, 16};
        ::setrlimit(RLIMIT_CORE, &none);
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        SohranitDannye(app);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(test::ReadAll(DataFilePath(app)), before);
    const std::set<std::string> afterKill = Names();
    ASSERT_EQ(afterKill.size(), 2u);
    const std::string leftover = *afterKill.begin();  // '.' sorts before 'P'
    EXPECT_TRUE(IsTempNameOf(leftover, kDataFileName)) << leftover;

    // What only looks alike stays: another file's temporary, a folder, the user's own files.
    const std::string copyTemp = MakeTempName("photo.jpg");
    const std::string folderTemp = MakeTempName(kDataFileName);
    dir.Write(copyTemp, "a copy's");
    dir.Mkdir(folderTemp);
    dir.Write(".zelvo-tmp-notes", "the user's");
    dir.Write(std::string(kDataFileName) + ".bak", "the user's");
    const auto loaded = Reload();
    ASSERT_EQ(loaded->LisZadan.size(), 1u);
    EXPECT_EQ(loaded->LisZadan[0]->Otkuda, "/home/old");
    EXPECT_EQ(Names(),
              (std::set<std::string>{kDataFileName, copyTemp, folderTemp, ".zelvo-tmp-notes",
                                     std::string(kDataFileName) + ".bak"}));
}

TEST(DataFileTempNames, TellTheirTargetApart) {
    const std::string a = MakeTempName(kDataFileName), b = MakeTempName(kDataFileName);
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        EXPECT_TRUE(IsTempName(name)) << name;
        EXPECT_TRUE(IsTempNameOf(name, kDataFileName)) << name;
        EXPECT_FALSE(IsTempNameOf(name, "Posl.ofs2")) << name;
        EXPECT_FALSE(IsTempNameOf(name, "photo.jpg")) << name;
    }
    EXPECT_FALSE(IsTempNameOf(".zelvo-tmp-notes", kDataFileName));
}

TEST_F(DataFileStoreTest, OnlyRegularFilesOfSaneSizeAreRead) {
    // A pipe never holds the start-up: it is not read at all.
    ASSERT_EQ(::mkfifo(DataFilePath(app).c_str(), 0600), 0);
    EXPECT_TRUE(Reload()->LisZadan.empty());
    EXPECT_TRUE(bridge.TakeBoxes().empty());
    // One bigger than any data file is refused with a warning that says so.
    std::filesystem::remove(DataFilePath(app));
    dir.Write(kDataFileName, "LZSS");
    std::filesystem::resize_file(DataFilePath(app), kMaxSmallFile + 1);
    EXPECT_TRUE(Reload()->LisZadan.empty());
    const auto boxes = bridge.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(BuiltinTable(0).at(kMsgDataFileTooBig)), std::string::npos)
        << boxes[0].text;
}

TEST_F(DataFileStoreTest, FailedWriteKeepsWhatWasThereAndTheChangedFlag) {
    AddTask("/a");
    // A non-empty folder where the file should be: the final rename fails.
    dir.Write(std::string(kDataFileName) + "/keep", "old");
    app.run.DannyeIzmeneny = true;
    EXPECT_FALSE(SohranitDannye(app));
    EXPECT_TRUE(app.run.DannyeIzmeneny);
    EXPECT_EQ(bridge.TakeBoxes().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(kDataFileName) + "/keep")));
    EXPECT_EQ(Names(), std::set<std::string>{kDataFileName});  // no temporary file left
}

}  // namespace
}  // namespace zd

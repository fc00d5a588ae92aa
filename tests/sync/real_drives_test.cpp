// Mirrors onto the drives users back up to, each made on a loop image with the driver Debian
// ships (or bindfs and sshfs standing for network shares): what each file system keeps, what a
// run does there, and that a second run after it is quiet.
#include <sys/stat.h>

#include <filesystem>

#include "platform/linux_filesystem.h"
#include "sync/runqueue.h"
#include "tests/support/test_mounts.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

using test::DriveKind;

struct Drive {
    DriveKind kind;
    bool keepsModes, keepsOwners, keepsSymlinks, foldsCase, windowsNames;
    std::int64_t maxFileSize;
};

const Drive kDrives[] = {
    {DriveKind::Ext4, true, true, true, false, false, INT64_MAX},
    {DriveKind::Exfat, false, false, false, true, true, INT64_MAX},
    {DriveKind::Fat32, false, false, false, true, true, 4294967295},
    {DriveKind::Ntfs, false, false, true, false, false, INT64_MAX},
    {DriveKind::Bindfs, true, true, true, false, false, INT64_MAX},
    // Times to the second; a link's time would be set on what it points at.
    {DriveKind::Sshfs, true, true, false, false, false, INT64_MAX},
};

class RealDrives : public test::SyncFixture, public ::testing::WithParamInterface<Drive> {
  public:
    RealDrives() {
        app.opt.PokVspOkn = false;
        dir.Mkdir("usb");
        dir.Mkdir("scratch");
    }
    // Puts the drive of this case at usb/; false (the case skips) where it cannot be made.
    bool Plug() {
        usb = test::TestMount::Make(GetParam().kind, dir / "usb", dir / "scratch", why);
        return usb != nullptr;
    }
    // A scheduled run of src into usb/: its history entry; `found` what its analysis counted.
    const AListZadany& Run() {
        bridge.onAnalysed = [this](const RunAnalysed& a) {
            found = a.run.kud + a.run.kei + a.run.kzm;
        };
        Queue("src", "usb");
        ZapuskOcheredi(app, PassStart::Scheduled, "");
        return *app.LisZadany.back();
    }

    std::unique_ptr<test::TestMount> usb;
    std::string why;
    int found = -1;
};

TEST_P(RealDrives, WhatTheFileSystemKeepsIsFoundOut) {
    if (!Plug()) GTEST_SKIP() << why;
    const Drive& d = GetParam();
    const FsTraits t = app.fs.Traits(dir / "usb", true);
    EXPECT_EQ(t.keepsModes, d.keepsModes);
    EXPECT_EQ(t.keepsOwners, d.keepsOwners);
    EXPECT_EQ(t.keepsSymlinks, d.keepsSymlinks);
    EXPECT_EQ(t.foldsCase, d.foldsCase);
    EXPECT_EQ(t.windowsNames, d.windowsNames);
    EXPECT_EQ(t.maxFileSize, d.maxFileSize);
    for (const auto& e : std::filesystem::directory_iterator(dir / "usb"))
        EXPECT_EQ(e.path().filename(), "lost+found") << "the probes are gone";
    // A dry run writes no probe: the type alone answers.
    EXPECT_EQ(app.fs.Traits(dir / "usb", false).foldsCase, d.foldsCase);
}

TEST_P(RealDrives, ARunDoesWhatTheDriveAllowsAndTheNextIsQuiet) {
    if (!Plug()) GTEST_SKIP() << why;
    const Drive& d = GetParam();
    dir.Write("src/a.txt", "alpha");
    ::chmod((dir / "src/a.txt").c_str(), 0640);
    dir.Write("src/Docs/x1", "one");
    dir.Write("src/docs/x2", "two");
    dir.Write("src/b:c", "colon");
    std::filesystem::create_symlink("a.txt", dir / "src/link");
    dir.SetMtime("src/a.txt", 1700000001);  // an odd second: FAT keeps even ones
    const std::size_t expectedFailures =
        (d.foldsCase ? 1u : 0u) + (d.windowsNames ? 1u : 0u) + (d.keepsSymlinks ? 0u : 1u);

    const AListZadany& first = Run();
    EXPECT_EQ(first.Sboi.size(), expectedFailures) << first.Puti;
    for (const FailedOp& f : first.Sboi)
        EXPECT_NE(f.error.find("the destination's file system"), std::string::npos) << f.path;
    EXPECT_EQ(Read("usb/src/a.txt"), "alpha");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "usb/src/a.txt").c_str(), &st), 0);
    if (d.keepsModes) {
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    EXPECT_EQ(first.Puti.find(app.strtab(kStrModesNotKept)) != std::string::npos, !d.keepsModes)
        << first.Puti;
    EXPECT_EQ(Exists("usb/src/b:c"), !d.windowsNames);
    EXPECT_EQ(Exists("usb/src/link"), d.keepsSymlinks);
    // Of the twins one is mirrored whole; the other is never added under its name.
    EXPECT_TRUE(Exists("usb/src/Docs/x1") || Exists("usb/src/docs/x2"));

    const AListZadany& second = Run();
    EXPECT_EQ(found, 0) << second.Puti;
    EXPECT_EQ(second.Sboi.size(), expectedFailures);
}

INSTANTIATE_TEST_SUITE_P(Drives, RealDrives, ::testing::ValuesIn(kDrives),
                         [](const auto& p) { return test::DriveKindName(p.param.kind); });

TEST(FatDrive, AFileTooLargeForFat32FailsBeforeAByteIsCopied) {
    test::TempDir dir;
    dir.Mkdir("usb");
    dir.Mkdir("scratch");
    std::string why;
    auto usb = test::TestMount::Make(DriveKind::Fat32, dir / "usb", dir / "scratch", why);
    if (!usb) GTEST_SKIP() << why;
    dir.Write("src/small", "s");
    dir.Write("src/big", "");
    std::filesystem::resize_file(dir / "src/big", 4294967296);  // sparse: costs nothing here
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app(bridge, clock, fs);
    auto t = std::make_unique<QueuedRun>();
    t->Otkuda = dir / "src";
    t->Kuda = dir / "usb";
    app.LisZapusk.push_back(std::move(t));
    ZapuskOcheredi(app, PassStart::Scheduled, "");
    const AListZadany& h = *app.LisZadany.back();
    ASSERT_EQ(h.Sboi.size(), 1u) << h.Puti;
    EXPECT_EQ(h.Sboi[0].path, dir / "src/big");
    EXPECT_NE(h.Sboi[0].error.find("4294967295"), std::string::npos) << h.Sboi[0].error;
    EXPECT_NE(h.Puti.find("добавлено = 1"), std::string::npos) << h.Puti;
    EXPECT_FALSE(std::filesystem::exists(dir / "usb/src/big"));
}

}  // namespace
}  // namespace zd

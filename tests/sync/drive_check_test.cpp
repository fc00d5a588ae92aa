#include "sync/drive_check.h"

#include <filesystem>

#include "platform/drive_memory.h"
#include "sync/runqueue.h"
#include "sync/taskrun.h"
#include "tests/support/test_mounts.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

class Drives : public test::SyncFixture {
  public:
    Drives() {
        app.opt.PokVspOkn = false;
        app.drives = &memory;
        memory.askForNewDrive = true;  // as the window does
        dir.Write("fstab", "");
        dir.Write("src/a.txt", "hello");
        dir.Mkdir("usb");
        dir.Mkdir("scratch");
    }
    // Puts a drive at usb/; false (the case skips) where none can be mounted.
    bool Plug() {
        usb = test::TestMount::Make(test::DriveKind::Tmpfs, dir / "usb", dir / "scratch", why);
        return usb != nullptr;
    }
    // One run of src into usb/backup, as the scheduler starts it (manual: as the user does);
    // the text of its history entry.
    std::string Run(bool manual = false) {
        Queue("src", "usb/backup");
        ZapuskOcheredi(app, manual ? PassStart::ByUser : PassStart::Scheduled, "");
        return app.LisZadany.back()->Puti;
    }
    bool Says(const std::string& text, int message) {
        return text.find(app.strtab(message)) != std::string::npos;
    }
    bool UsbEmpty() { return std::filesystem::is_empty(dir / "usb"); }

    DriveMemory memory{dir / "state/drives", dir / "fstab"};
    std::unique_ptr<test::TestMount> usb;
    std::string why;
};

TEST_F(Drives, ARunNeverMirrorsIntoTheDiskBeneathAnUnpluggedDrive) {
    if (!Plug()) GTEST_SKIP() << why;
    EXPECT_NE(Run().find("добавлено = 1"), std::string::npos);
    ASSERT_TRUE(Exists("usb/backup/src/a.txt"));
    ASSERT_TRUE(usb->Unmount());

    // Unplugged: refused before anything is made, as a scheduled run and as a started one
    // whose question the user declines.
    const std::string refused = Run();
    EXPECT_TRUE(Says(refused, kMsgOtherDrive)) << refused;
    bridge.answers = {false};
    EXPECT_TRUE(Says(Run(true), kMsgOtherDrive));
    const auto boxes = bridge.TakeBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().text.find(app.strtab(kStrNewDrive)), std::string::npos);
    EXPECT_TRUE(UsbEmpty());

    // Plugged in again (a tmpfs has no UUID: a new one of the same source stands for the
    // same drive): the run goes on.
    ASSERT_TRUE(Plug());
    EXPECT_NE(Run().find("добавлено = 1"), std::string::npos);
    ASSERT_TRUE(usb->Unmount());

    // The user accepts the disk beneath as the drive from now on: it is mirrored into and
    // remembered.
    bridge.answers = {true, true};
    EXPECT_NE(Run(true).find("добавлено = 1"), std::string::npos);
    EXPECT_TRUE(Exists("usb/backup/src/a.txt"));
    EXPECT_TRUE(Says(Run(), 131));
}

TEST_F(Drives, WarningsOffStillAskBeforeANewDrive) {
    if (!Plug()) GTEST_SKIP() << why;
    Run();
    ASSERT_TRUE(usb->Unmount());
    app.opt.PokPreduprOkn = false;  // questions count as yes: not this one
    bridge.answers = {false};
    EXPECT_TRUE(Says(Run(true), kMsgOtherDrive));
    EXPECT_TRUE(UsbEmpty());
}

TEST_F(Drives, AMountPointOfTheSystemTableThatIsNotMountedIsRefused) {
    dir.Write("fstab", "# the USB disk\nUUID=0AB1-22C3  " + dir / "usb" +
                           "  exfat  noauto,x-systemd.automount,nofail  0  0\n");
    const std::string refused = Run();
    EXPECT_EQ(refused, TekstPuti(dir / "src", dir / "usb/backup", true) + "  -  " +
                           app.strtab(kMsgDriveNotMounted) + "  " + dir / "usb");
    EXPECT_TRUE(UsbEmpty());
    if (!Plug()) GTEST_SKIP() << why;
    EXPECT_NE(Run().find("добавлено = 1"), std::string::npos);
}

TEST_F(Drives, AFirstSeenCopyIsRememberedOnlyAfterACompleteRun) {
    std::string where;
    const std::string copy = dir / "usb/backup/src";
    EXPECT_EQ(memory.Check(copy, where), DriveVerdict::FirstSeen);
    app.run.PrervatVse = true;  // a stopped pass runs nothing
    Queue("src", "usb/backup");
    QueuedRun* t = app.LisZapusk.back().get();
    std::string result;
    ASSERT_TRUE(AnalizZadan(app, *t, "", result));
    SyncZadan(app, *t, false, false);
    EXPECT_EQ(memory.Check(copy, where), DriveVerdict::FirstSeen);
    app.run.PrervatVse = false;
    Run();
    EXPECT_EQ(memory.Check(copy, where), DriveVerdict::Known);
    memory.acceptNewDrives = true;
    EXPECT_EQ(memory.Check(copy, where), DriveVerdict::FirstSeen);
}

TEST(DriveMemoryFiles, FstabMountPoints) {
    test::TempDir dir;
    dir.Write("fstab",
              "# <file system> <mount point> <type> <options> <dump> <pass>\n"
              "UUID=1 / ext4 errors=remount-ro 0 1\n"
              "/dev/sdb1 /media/My\\040Disk/ vfat noauto 0 0\n"
              "   \n"
              "/swapfile none swap sw 0 0\n"
              "server:/export /mnt/nfs nfs x-systemd.automount 0 0\n");
    EXPECT_EQ(FstabMountPoints(dir / "fstab"),
              (std::vector<std::string>{"/", "/media/My Disk", "/mnt/nfs"}));
    EXPECT_TRUE(FstabMountPoints(dir / "missing").empty());
}

TEST(DriveMemoryFiles, PathsWithTabsNewlinesAndBackslashesSurvive) {
    test::TempDir dir;
    const std::string odd = dir / "a\tb\nc\\d";
    DriveMemory memory(dir / "state/drives");
    memory.Remember(odd);
    std::string where;
    EXPECT_EQ(DriveMemory(dir / "state/drives").Check(odd, where), DriveVerdict::Known);
    EXPECT_EQ(memory.Check(dir / "a", where), DriveVerdict::FirstSeen);
    memory.Forget(odd);
    EXPECT_EQ(memory.Check(odd, where), DriveVerdict::FirstSeen);
}

}  // namespace
}  // namespace zd

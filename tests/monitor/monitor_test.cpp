// The change monitor on real temporary folders: what reaches which handler, renames, vanished
// folders, destruction with notifications in flight, bursts and the watch limit.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/monitor/monitor_fixture.h"

namespace zd::test {
namespace {

using enum TFileChangeType;

// Creates an empty file, or leaves an existing one as it is, since neither O_EXCL nor O_TRUNC is
// given. A failed ASSERT here ends only this helper; the calling test goes on with the failure
// recorded.
void Touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

TEST(MonitorPaths, NormalizeMakesAbsoluteWithoutTrailingSlash) {
    const std::string cwd = std::filesystem::current_path().string();
    // Relative input is completed from the working directory, so the empty path becomes that
    // directory itself. The root keeps its slash, and letter case stays as given.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/", "/a/b"},  {"/a/b", "/a/b"},       {"/", "/"}, {"//", "/"},
        {"/Docs", "/Docs"}, {"x/y/", cwd + "/x/y"}, {"", cwd},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizePath(in), out) << in;
}

TEST(MonitorPaths, FiltersBecomeSystemFlags) {
    EXPECT_EQ(FiltersToNotifyFilter(0x5B), 0x5Bu);
    EXPECT_EQ(FiltersToNotifyFilter(Filters({mfSecurity})), 0x100u);
    // The result is 0x7F plus 0x100. The top bit of 0xFF does not come through as 0x80; what is
    // added is the value expected of mfSecurity above.
    EXPECT_EQ(FiltersToNotifyFilter(0xFF), 0x17Fu);
}

TEST_F(MonitorTest, DirectChangesReachEveryHandlerSubfolderChangesOnlySubtreeHandlers) {
    dir.Mkdir("sub");
    Recorder direct, subtree;
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, direct.Handler(), kNames));
    // The trailing slash names the same folder as the registration before it, and the removal
    // further down finds this one by the path without the slash.
    ASSERT_TRUE(monitor->AddDirectory(dir.path() + "/", true, subtree.Handler(), kNames));
    EXPECT_TRUE(monitor->IsActive());
    Touch(dir / "top");
    // sub was there before the registration, so the watch has to cover existing subfolders as well
    // as new ones.
    Touch(dir / "sub/deep");
    dir.Mkdir("sub/new");  // a subfolder made after the watch is watched too
    // The next file is made only after its folder has been reported, so the test does not depend
    // on what happens to names created before the new folder is watched.
    ASSERT_TRUE(queue.RunUntil([&] { return subtree.Saw(dir / "sub/new", fcAdded); }));
    Touch(dir / "sub/new/deeper");
    ASSERT_TRUE(queue.RunUntil([&] { return subtree.Saw(dir / "sub/new/deeper", fcAdded); }));
    // Waits until 300 ms pass without a call. The exact comparison of direct.changes below would
    // otherwise miss a wrong report that comes late.
    queue.Drain();
    EXPECT_TRUE(subtree.Saw(dir / "top", fcAdded));
    EXPECT_TRUE(subtree.Saw(dir / "sub/deep", fcAdded));
    EXPECT_EQ(direct.changes, (std::vector<Change>{{dir / "top", fcAdded}}));

    // Without its subtree handler the folder is watched on its own level again.
    ASSERT_TRUE(monitor->RemoveDirectory(dir.path(), subtree.Handler()));
    // Made before top2, so when top2 is heard a wrong report about this file is already delivered
    // or close behind, and the drain picks it up.
    Touch(dir / "sub/later");
    Touch(dir / "top2");
    ASSERT_TRUE(queue.RunUntil([&] { return direct.Saw(dir / "top2", fcAdded); }));
    queue.Drain();
    EXPECT_FALSE(subtree.Saw(dir / "top2", fcAdded));
    EXPECT_FALSE(direct.Saw(dir / "sub/later", fcAdded));
}

TEST_F(MonitorTest, FiltersChooseWhatIsReported) {
    Recorder files, writes;
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, files.Handler(), Filters({mfFileName})));
    // The folder comes before the file: once the file is heard, a report about the folder would be
    // due as well. mfFileName alone must not let it through.
    dir.Mkdir("folder");
    Touch(dir / "file");
    ASSERT_TRUE(queue.RunUntil([&] { return files.Saw(dir / "file", fcAdded); }));
    queue.Drain();
    EXPECT_FALSE(files.Saw(dir / "folder", fcAdded));
    EXPECT_EQ(files.Count(fcModified), 0u);

    // A second registration widens the folder's filters; they never narrow again.
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, writes.Handler(), Filters({mfLastWrite})));
    // The file exists and its creation has been delivered, so this write can only show up as a
    // modification.
    dir.Write("file", "text");
    ASSERT_TRUE(queue.RunUntil([&] { return writes.Saw(dir / "file", fcModified); }));
    ASSERT_TRUE(monitor->RemoveDirectory(dir.path(), writes.Handler()));
    dir.Write("file", "more");
    // The handler that asked for mfLastWrite is gone, yet the one registered for file names alone
    // now hears of writes: the filters belong to the folder, not to each handler.
    ASSERT_TRUE(queue.RunUntil([&] { return files.Count(fcModified) > 0; }));
}

TEST_F(MonitorTest, SameHandlerTwiceHearsTwiceAndOneRemovalTakesOne) {
    Recorder rec;
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    Touch(dir / "a");
    // One new file, two entries: the handler is called once for each of its registrations.
    ASSERT_TRUE(queue.RunUntil([&] { return rec.changes.size() == 2; }));
    ASSERT_TRUE(monitor->RemoveDirectory(dir.path(), rec.Handler()));
    Touch(dir / "b");
    ASSERT_TRUE(queue.RunUntil([&] { return rec.Saw(dir / "b", fcAdded); }));
    queue.Drain();
    // Two entries for a and one for b. The second removal below takes the last registration and
    // the third finds none.
    EXPECT_EQ(rec.changes.size(), 3u);
    EXPECT_TRUE(monitor->RemoveDirectory(dir.path(), rec.Handler()));
    EXPECT_FALSE(monitor->RemoveDirectory(dir.path(), rec.Handler()));
    Recorder never;
    // A handler bound to nothing and a folder that does not exist are both refused when
    // registering, not later at delivery.
    EXPECT_FALSE(monitor->AddDirectory(dir.path(), false, TMonitorChangeHandler{}, kNames));
    EXPECT_FALSE(monitor->AddDirectory(dir / "missing", false, never.Handler(), kNames));
}

TEST_F(MonitorTest, HandlersMayCallTheMonitorAgain) {
    Recorder rec, added;
    rec.onChange = [&](const std::string& path, TFileChangeType) {
        // Registers another handler on the same folder in the middle of a delivery. The test on
        // the path keeps the report about b from registering it a second time.
        if (path == dir / "a") {
            EXPECT_TRUE(monitor->AddDirectory(dir.path(), false, added.Handler(), kNames));
        }
    };
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    Touch(dir / "a");
    ASSERT_TRUE(queue.RunUntil([&] { return rec.Saw(dir / "a", fcAdded); }));
    Touch(dir / "b");
    ASSERT_TRUE(queue.RunUntil([&] { return added.Saw(dir / "b", fcAdded); }));
    // Needs no further wait: rec was registered first and must have heard of b by the time added
    // has.
    EXPECT_TRUE(rec.Saw(dir / "b", fcAdded));
    // A handler added during a delivery does not get the change that was being delivered.
    EXPECT_FALSE(added.Saw(dir / "a", fcAdded));
}

TEST_F(MonitorTest, RenameGivesOldThenNewAndMovesAcrossFoldersAddOrRemove) {
    // This file and the folder outside lie beyond the watched folder, so only one end of the later
    // moves is visible to the monitor.
    Touch(dir / "a");
    dir.Mkdir("watched");
    dir.Mkdir("outside");
    Recorder rec;
    ASSERT_TRUE(monitor->AddDirectory(dir / "watched", false, rec.Handler(), kNames));
    Touch(dir / "watched/in");
    ASSERT_TRUE(queue.RunUntil([&] { return rec.changes.size() == 1; }));
    // Drops the report of the creation, so that the list below holds the renames alone.
    rec.changes.clear();
    // A rename inside the watched folder gives two entries, old name then new. The move out has no
    // visible target and gives fcRemoved; the move in has no visible source and gives fcAdded.
    // That makes 2 + 1 + 1 = 4.
    ASSERT_EQ(std::rename((dir / "watched/in").c_str(), (dir / "watched/renamed").c_str()), 0);
    ASSERT_EQ(std::rename((dir / "watched/renamed").c_str(), (dir / "outside/gone").c_str()), 0);
    ASSERT_EQ(std::rename((dir / "a").c_str(), (dir / "watched/came").c_str()), 0);
    ASSERT_TRUE(queue.RunUntil([&] { return rec.changes.size() == 4; }));
    const std::vector<Change> expected = {{dir / "watched/in", fcRenamedOld},
                                          {dir / "watched/renamed", fcRenamedNew},
                                          {dir / "watched/renamed", fcRemoved},
                                          {dir / "watched/came", fcAdded}};
    EXPECT_EQ(rec.changes, expected);
}

TEST_F(MonitorTest, FoldersDifferingInLetterCaseAreTwoRecords) {
    dir.Mkdir("Docs");
    dir.Mkdir("docs");
    Recorder upper, lower;
    ASSERT_TRUE(monitor->AddDirectory(dir / "Docs", false, upper.Handler(), kNames));
    ASSERT_TRUE(monitor->AddDirectory(dir / "docs", false, lower.Handler(), kNames));
    Touch(dir / "Docs/x");
    ASSERT_TRUE(queue.RunUntil([&] { return upper.Saw(dir / "Docs/x", fcAdded); }));
    queue.Drain();
    EXPECT_TRUE(lower.changes.empty());
    // Path and handler must both match a registration. DOCS was never registered, and docs is
    // registered but with the other handler.
    EXPECT_FALSE(monitor->RemoveDirectory(dir / "DOCS", upper.Handler()));
    EXPECT_FALSE(monitor->RemoveDirectory(dir / "docs", upper.Handler()));
    EXPECT_TRUE(monitor->RemoveDirectory(dir / "Docs", upper.Handler()));
}

TEST_F(MonitorTest, OneFolderReachedByTwoPathsKeepsItsWatchUntilTheLastGoes) {
    dir.Mkdir("real");
    // The kernel watches the folder itself, not the path, so adding a watch through the link
    // returns the same watch descriptor as through the real path. Two records then depend on one
    // watch, and removing the first must not end it.
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    Recorder viaReal, viaLink;
    ASSERT_TRUE(monitor->AddDirectory(dir / "real", false, viaReal.Handler(), kNames));
    ASSERT_TRUE(monitor->AddDirectory(dir / "link", false, viaLink.Handler(), kNames));
    ASSERT_TRUE(monitor->RemoveDirectory(dir / "real", viaReal.Handler()));
    Touch(dir / "real/x");
    // The file was made through real but is reported under link, the path this handler was
    // registered with.
    ASSERT_TRUE(queue.RunUntil([&] { return viaLink.Saw(dir / "link/x", fcAdded); }));
}

// One way for a watched folder to go away; the name labels failures in the test's trace.
struct Vanish {
    const char* name;
    std::function<void(const TempDir&)> act;
};

TEST_F(MonitorTest, VanishedFolderTellsEveryHandlerAndIsForgotten) {
    const Vanish cases[] = {
        {"deleted", [](const TempDir& d) { ASSERT_EQ(::rmdir((d / "w").c_str()), 0); }},
        {"moved away",
         [](const TempDir& d) { ASSERT_EQ(std::rename((d / "w").c_str(), (d / "v").c_str()), 0); }},
    };
    for (const Vanish& c : cases) {
        SCOPED_TRACE(c.name);
        // Renaming onto a folder that has content would fail, so the target is cleared first.
        // Without one, remove_all does nothing.
        std::filesystem::remove_all(dir / "v");
        dir.Mkdir("w");
        // The recorders live for one round while the monitor serves both, so no registration may
        // be left pointing at them when the round ends.
        Recorder direct, subtree, file;
        ASSERT_TRUE(monitor->AddDirectory(dir / "w", false, direct.Handler(), kNames));
        ASSERT_TRUE(monitor->AddDirectory(dir / "w", true, subtree.Handler(), kNames));
        ASSERT_TRUE(monitor->AddFile(dir / "w/f", kNames, file.Handler()));
        c.act(dir);
        // The file handler hears its own path although w/f never existed; the folder handlers hear
        // the folder's path. No drain follows, so they must have been told by then too.
        ASSERT_TRUE(queue.RunUntil([&] { return file.Saw(dir / "w/f", fcRemoved); }));
        EXPECT_TRUE(direct.Saw(dir / "w", fcRemoved));
        EXPECT_TRUE(subtree.Saw(dir / "w", fcRemoved));
        // False shows that the registrations went with the folder and need no removal by the
        // caller.
        EXPECT_FALSE(monitor->RemoveDirectory(dir / "w", direct.Handler()));
        EXPECT_FALSE(monitor->RemoveFile(dir / "w/f", file.Handler()));
    }
}

// A watch keeps no descriptor open: the volume unmounts at once, and its watchers hear of it.
TEST_F(MonitorTest, WatchedVolumeUnmountsAndIsReportedGone) {
    dir.Mkdir("vol");
    const std::string vol = dir / "vol";
    if (::mount("tmpfs", vol.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    Recorder rec;
    // The result is kept and checked only after unmounting. An ASSERT here would leave the test
    // with the volume still mounted inside the temporary folder.
    const bool watched = monitor->AddDirectory(vol, false, rec.Handler(), kNames);
    const int unmounted = ::umount2(vol.c_str(), 0);  // no MNT_DETACH: refused while busy
    // Saved at once because the second umount2 may overwrite errno before the message is built.
    const int why = errno;
    if (unmounted != 0) ::umount2(vol.c_str(), MNT_DETACH);
    ASSERT_TRUE(watched);
    ASSERT_EQ(unmounted, 0) << std::strerror(why);
    ASSERT_TRUE(queue.RunUntil([&] { return rec.Saw(vol, fcRemoved); }));
    EXPECT_FALSE(monitor->RemoveDirectory(vol, rec.Handler()));
}

TEST_F(MonitorTest, FileHandlersHearOnlyTheirFile) {
    Recorder rec;
    // The file need not exist yet; its creation is the first thing the handler hears.
    ASSERT_TRUE(monitor->AddFile(dir / "f", kNames, rec.Handler()));
    Touch(dir / "other");
    Touch(dir / "f");
    ASSERT_TRUE(queue.RunUntil([&] { return rec.Saw(dir / "f", fcAdded); }));
    queue.Drain();
    EXPECT_EQ(rec.changes.size(), 1u);
    EXPECT_TRUE(monitor->RemoveFile(dir / "f", rec.Handler()));
    EXPECT_FALSE(monitor->RemoveFile(dir / "f", rec.Handler()));
}

TEST_F(MonitorTest, DestroyedMonitorDropsQueuedNotifications) {
    Recorder rec;
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    for (int i = 0; i < 50; ++i)
        Touch(dir / ("f" + std::to_string(i)));
    // Polls the count instead of calling RunUntil, which would run the very calls that have to
    // stay queued.
    const auto start = std::chrono::steady_clock::now();
    while (queue.Pending() < 50 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(queue.Pending(), 50u);
    // The 50 queued calls outlive the monitor that posted them. Running them in the drain must
    // neither reach the destroyed object nor call the handler.
    monitor.reset();
    queue.Drain();
    EXPECT_TRUE(rec.changes.empty());
}

TEST_F(MonitorTest, BurstOfCreationsIsDeliveredOrReportedLostNeverDeaf) {
    constexpr int kFiles = 20000;
    Recorder rec;
    ASSERT_TRUE(
        monitor->AddDirectory(dir.path(), false, rec.Handler(),
                              Filters({mfFileName, mfDirName, mfSize, mfLastWrite, mfCreation})));
    // The queue is not run during the loop, so the worker has to take in the events while the test
    // thread is busy creating files.
    for (int i = 0; i < kFiles; ++i)
        Touch(dir / ("f" + std::to_string(i)));
    // Either outcome ends the wait: 20000 reports of new files, or one fcRescan that says some
    // were lost.
    ASSERT_TRUE(
        queue.RunUntil([&] { return rec.Count(fcAdded) == kFiles || rec.Count(fcRescan) > 0; },
                       std::chrono::seconds(120)));
    if (rec.Count(fcRescan) > 0) {
        // A loss is reported for the watched folder itself, as no single file can be named.
        EXPECT_TRUE(rec.Saw(dir.path(), fcRescan));
    }
    Touch(dir / "after");
    EXPECT_TRUE(queue.RunUntil([&] { return rec.Saw(dir / "after", fcAdded); }));
}

// Handlers run under the monitor's lock, so a handler that creates files keeps the worker from
// reading: the kernel's queue overflows, and the handlers learn that changes were lost.
TEST_F(MonitorTest, OverflowTellsHandlersToListAgainAndKeepsWatching) {
    int limit = 16384;
    // If this file cannot be opened, the extraction leaves limit at 16384.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    Recorder rec;
    rec.onChange = [&](const std::string& path, TFileChangeType) {
        // Only the report about first starts the flood; reports about the flood's own files return
        // here.
        if (path != dir / "first") return;
        // Runs to limit inclusive, one file more than the queue holds: 16385 creations for a limit
        // of 16384.
        for (int i = 0; i <= limit; ++i)
            Touch(dir / ("f" + std::to_string(i)));
    };
    ASSERT_TRUE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    Touch(dir / "first");
    ASSERT_TRUE(
        queue.RunUntil([&] { return rec.Saw(dir.path(), fcRescan); }, std::chrono::seconds(60)));
    // The watch must outlast the overflow, so a file made afterwards is still reported by name.
    Touch(dir / "after");
    EXPECT_TRUE(queue.RunUntil([&] { return rec.Saw(dir / "after", fcAdded); }));
}

TEST_F(MonitorTest, WatchLimitGivesFalse) {
    // Fails the way inotify_add_watch does when the user's watches are used up: -1 with errno
    // ENOSPC. Assigning also destroys the monitor from SetUp.
    monitor = NewMonitor([](int, const char*, std::uint32_t) {
        errno = ENOSPC;
        return -1;
    });
    Recorder rec;
    EXPECT_FALSE(monitor->AddDirectory(dir.path(), false, rec.Handler(), kNames));
    EXPECT_FALSE(monitor->AddFile(dir / "f", kNames, rec.Handler()));
    // The refused calls leave nothing behind: no active watch, and no registration for
    // RemoveDirectory to find.
    EXPECT_FALSE(monitor->IsActive());
    EXPECT_FALSE(monitor->RemoveDirectory(dir.path(), rec.Handler()));
}

// Runs `check` as an unprivileged user (tests run as root here, and root reads anything);
// whether it returned true.
bool AsNobody(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    // The user is changed in a child process, so the test process stays root for the tests that
    // follow.
    const pid_t child = ::fork();
    // The child leaves by _exit, so no destructors run in it; the temporary folder's cleanup would
    // otherwise happen under the parent's feet.
    if (child == 0) {
        // The group goes first, because after giving up root the process could no longer change
        // it.
        const bool dropped =
            ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal counts as false, the same as a check that failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(MonitorTest, UnreadableFolderGivesFalse) {
    dir.Mkdir("closed");
    // Others may pass through the temporary folder but not list it, so the unprivileged user
    // reaches closed and is stopped there and not earlier.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    if (::geteuid() == 0) {
        // Makes the unprivileged user the owner, so that the owner bits set below are the ones
        // that apply.
        ASSERT_EQ(::chown((dir / "closed").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0300), 0);  // may enter and write, not read
    EXPECT_TRUE(AsNobody([&] {
        // Queue and monitor are built inside the check because a forked child has only the thread
        // that called fork; a worker started earlier would not run there.
        CallQueue own;
        TFileSystemMonitor m([&own](std::function<void()> fn) { own.Post(std::move(fn)); });
        Recorder rec;
        return !m.AddDirectory(dir / "closed", false, rec.Handler(), kNames) && !m.IsActive();
    }));
}

TEST_F(MonitorTest, BufferSizeIsSharedClampedAndResetByEveryConstruction) {
    monitor->SetBufferSize(16);
    // An event can carry a name of 255 bytes and its terminating zero, so a smaller buffer could
    // not hold the longest one.
    EXPECT_GE(monitor->GetBufferSize(), sizeof(inotify_event) + 256);
    monitor->SetBufferSize(1 << 20);
    // Construction sets the shared size to 65536, and the first monitor reads that as well, not
    // the 1048576 it was just given.
    const auto second = NewMonitor();
    EXPECT_EQ(monitor->GetBufferSize(), 65536u);
    EXPECT_EQ(second->GetBufferSize(), 65536u);
}

}  // namespace
}  // namespace zd::test

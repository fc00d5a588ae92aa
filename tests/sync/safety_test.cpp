// The engine on trees a Linux desktop really has: other file systems mounted inside a copy,
// folders that cannot be read, symlinked task folders, symlinks inside the copy, read-only
// folders, dotted paths, nested tasks and two runs into one copy.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/linux_filesystem.h"
#include "sync/runqueue.h"
#include "sync/scan.h"
#include "sync/taskrun.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/unprivileged.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

constexpr long long kT = 1700000000;

// The real file system with a folder that fails to list, as EIO or a cut-off listing would.
class UnlistableFs : public LinuxFileSystem {
  public:
    // Returns an error together with an empty listing. An engine that ignored the error would take
    // the folder for an empty one and delete its whole copy. The comparison is by exact text, so
    // the path must be spelled as the engine spells it, without a trailing slash.
    DirListing ListFolder(const std::string& folder) override {
        if (folder != failing) return LinuxFileSystem::ListFolder(folder);
        DirListing out;
        out.error = EIO;
        return out;
    }
    // May be changed between runs, which lets one object fail on the source side first and on the
    // copy's side later.
    std::string failing;
};

class Safety : public test::SyncFixture {
  public:
    Safety() { app.opt.PokPreduprOkn = false; }
    // Analyses and runs one task as a scheduled pass would; the history entry of the run.
    AListZadany& Run(const std::string& from, const std::string& to) {
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = from;
        t->Kuda = to;
        {
            // The inner braces release the lock before the pass begins; held across the call, it
            // would block any part of the pass that needs the list.
            std::lock_guard lock(app.listMutex);
            app.LisZapusk.push_back(std::move(t));
        }
        ZapuskOcheredi(app, PassStart::Scheduled, {});
        // The rows are held by pointer, so a reference returned here stays good when later runs
        // add rows. Tests that keep h, h2 and h3 side by side depend on that.
        return *app.LisZadany.back();
    }
    // The same, as an unprivileged user; the history text (and failures) come back.
    std::string RunAsNobody(const std::string& from, const std::string& to) {
        // The tree was made by the test's own user, so it is handed over first; otherwise the
        // unprivileged run could not write its copy.
        test::GiveToNobody(dir.path());
        // The run happens in a child process, so the rows it adds to app stay there. The returned
        // text is the way back for the history and the failures.
        const test::ChildResult r = test::RunAsNobody([&] {
            const AListZadany& h = Run(from, to);
            std::string text = h.Puti;
            // Each failure starts a new line, so a text without a line break stands for a run
            // without failures.
            for (const FailedOp& f : h.Sboi)
                text += "\n" + f.path + " | " + f.op + " | " + f.error;
            return text;
        });
        // Callers must look at skipWhy before they check anything else, because without a run
        // neither the text nor the disk says anything.
        if (!r.ran) skipWhy = r.why;
        return r.text;
    }
    // Joins path, operation and error in one line, so a test can look for all three at once, as in
    // "broken | list | " and the system's error text.
    static std::string Failures(const AListZadany& h) {
        std::string text;
        for (const FailedOp& f : h.Sboi)
            text += f.path + " | " + f.op + " | " + f.error + "\n";
        return text;
    }
    std::string skipWhy;
};

TEST_F(Safety, MountInsideTheCopyIsLeftAloneAndReported) {
    dir.Write("src/Data/a", "a");
    dir.Mkdir("K/Data/mnt");
    test::TmpfsMount mount(dir / "K/Data/mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    // Written after the mount, so these files lie on the other file system and not in the folder
    // beneath it.
    dir.Write("K/Data/mnt/inside", "on another file system");
    dir.Write("K/Data/mnt/sub/deeper", "also");
    // Deleting for good and moving to the trash are both tried, since either could reach into the
    // mount. The second turn finds "a" already copied.
    for (const bool trash : {false, true}) {
        app.opt.UdalvKorzin = trash;
        const AListZadany& h = Run(dir / "src/Data", dir / "K");
        EXPECT_EQ(test::ReadAll(dir / "K/Data/mnt/inside"), "on another file system");
        EXPECT_EQ(test::ReadAll(dir / "K/Data/mnt/sub/deeper"), "also");
        EXPECT_EQ(Read("K/Data/a"), "a");
        // "mnt" does not exist in the source and so looks like an extra folder. One deletion in
        // the count would mean that it had been treated as such.
        EXPECT_EQ(h.Puti.find("удалено = 1"), std::string::npos) << h.Puti;
        EXPECT_NE(Failures(h).find(dir / "K/Data/mnt"), std::string::npos) << Failures(h);
    }
}

TEST_F(Safety, ATreeHoldingAMountIsNotEmptiedIntoIt) {
    dir.Write("src/Data/a", "a");
    dir.Mkdir("K/Data/old/mnt");
    test::TmpfsMount mount(dir / "K/Data/old/mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    dir.Write("K/Data/old/mnt/inside", "kept");
    dir.Write("K/Data/old/gone", "extra");
    const AListZadany& h = Run(dir / "src/Data", dir / "K");
    EXPECT_EQ(test::ReadAll(dir / "K/Data/old/mnt/inside"), "kept");
    // "old" is an extra folder that cannot go as a whole. What lies beside the mount is still
    // deleted, while the mount and the folders leading to it stay.
    EXPECT_FALSE(Exists("K/Data/old/gone"));
    EXPECT_FALSE(h.Sboi.empty());
}

TEST_F(Safety, AFolderThatCannotBeListedIsLeftAloneOnBothSides) {
    dir.Write("src/Data/ok", "new");
    dir.Write("src/Data/broken/x", "x");
    dir.Write("K/Data/broken/x", "old x");
    dir.Write("K/Data/broken/y", "only in the copy");
    UnlistableFs fs;
    testFs.Use(&fs);
    // "broken" differs on both sides: "x" has other content and "y" exists only in the copy.
    // Losing the error would therefore show up at once as a replaced or deleted file.
    fs.failing = dir / "src/Data/broken";  // on the source side
    const AListZadany& h = Run(dir / "src/Data", dir / "K");
    // The failure stays within its folder; the neighbouring file is copied in the same run.
    EXPECT_EQ(Read("K/Data/ok"), "new");
    EXPECT_EQ(Read("K/Data/broken/x"), "old x");
    EXPECT_EQ(Read("K/Data/broken/y"), "only in the copy");
    EXPECT_NE(Failures(h).find(dir / "src/Data/broken | list | " + strerror(EIO)),
              std::string::npos)
        << Failures(h);

    // On the destination side: nothing is deleted from it nor written into it.
    fs.failing = dir / "K/Data/broken";
    const AListZadany& h2 = Run(dir / "src/Data", dir / "K");
    EXPECT_EQ(Read("K/Data/broken/x"), "old x");
    EXPECT_EQ(Read("K/Data/broken/y"), "only in the copy");
    EXPECT_NE(Failures(h2).find(dir / "K/Data/broken | list"), std::string::npos) << Failures(h2);

    // The source itself: the task is refused before anything happens.
    fs.failing = dir / "src/Data";
    // With the root of the source unlisted, the whole copy would look extra, so the task has to
    // stop at its checks and not go on as it does for a subfolder.
    const AListZadany& h3 = Run(dir / "src/Data", dir / "K");
    EXPECT_EQ(Read("K/Data/ok"), "new");
    EXPECT_NE(h3.Puti.find(app.strtab(kMsgNoSourceFolder)), std::string::npos) << h3.Puti;
}

TEST_F(Safety, AnUnreadableSourceFolderKeepsItsCopyForAnOrdinaryUser) {
    dir.Write("src/Data/ok", "new");
    dir.Write("src/Data/private/secret", "s");
    dir.Write("K/Data/private/secret", "backup of it");
    ::chmod((dir / "src/Data/private").c_str(), 0);
    // Root may list a folder whatever its mode, so mode 0 has an effect only in a run without
    // privileges.
    const std::string text = RunAsNobody(dir / "src/Data", dir / "K");
    if (!skipWhy.empty()) GTEST_SKIP() << skipWhy;
    // The two files differ in content, so this also shows that the copy was not overwritten,
    // besides not being deleted.
    EXPECT_EQ(Read("K/Data/private/secret"), "backup of it") << text;
    EXPECT_EQ(Read("K/Data/ok"), "new") << text;
    EXPECT_NE(text.find(dir / "src/Data/private | list | " + strerror(EACCES)), std::string::npos)
        << text;
}

// Opens (making them when asked) `levels` folders of 40 characters below base, deeper than a
// path may name; the deepest one's descriptor, or -1.
int DeepFolder(const std::string& base, int levels, bool make) {
    // Goes down one level at a time from an open descriptor, so no call gets a path longer than 40
    // characters. The caller owns the descriptor that comes back.
    const std::string level(40, 'd');
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // The result is not checked: a folder that already exists is fine, and any other failure
        // shows in the openat that follows.
        if (make) ::mkdirat(fd, level.c_str(), 0755);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // The parent is closed only after its child is open, so at most two descriptors are held.
        // A failed openat puts -1 here, which ends the loop and becomes the result.
        fd = next;
    }
    return fd;
}

// Returns "(missing)" when the file cannot be opened or read, which keeps it apart from an empty
// file, for which the result is "". Reads 64 bytes at most.
std::string ReadAt(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY);
    char buffer[64];
    const ssize_t n = fd < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
    if (fd >= 0) ::close(fd);
    return n < 0 ? "(missing)" : std::string(buffer, static_cast<std::size_t>(n));
}

TEST_F(Safety, TreesDeeperThanAPathCanNameAreMirrored) {
    constexpr int kLevels = 110;  // 110 x 41 bytes: past PATH_MAX
    dir.Mkdir("src/Data");
    dir.Mkdir("K/Data");
    int fd = DeepFolder(dir / "src/Data", kLevels, true);
    ASSERT_GE(fd, 0);
    ::close(::openat(fd, "leaf", O_CREAT | O_WRONLY, 0644));
    ::close(fd);
    // The copy already has the same chain of folders, so the only differences lie at the bottom:
    // "leaf" to add and the one-byte "extra" to delete.
    fd = DeepFolder(dir / "K/Data", kLevels, true);
    const int extra = ::openat(fd, "extra", O_CREAT | O_WRONLY, 0644);
    EXPECT_EQ(::write(extra, "x", 1), 1);
    ::close(extra);
    ::close(fd);

    const AListZadany& h = Run(dir / "src/Data", dir / "K");
    EXPECT_TRUE(h.Sboi.empty()) << Failures(h);
    // One deletion of 1 byte and one addition: the 110 folders between must not be counted as
    // work.
    EXPECT_NE(h.Puti.find("удалено = 1  ( 1 байт ), добавлено = 1,"), std::string::npos) << h.Puti;
    // Opened without making anything, so a level that the run had lost gives -1 and both reads
    // below report a missing file.
    fd = DeepFolder(dir / "K/Data", kLevels, false);
    EXPECT_EQ(ReadAt(fd, "leaf"), "");
    EXPECT_EQ(ReadAt(fd, "extra"), "(missing)");
    ::close(fd);
    LinuxFileSystem real;  // the temporary folder's own cleanup names paths whole
    real.DeleteTree(dir / "src");
    real.DeleteTree(dir / "K");
}

TEST_F(Safety, DottedTaskPathsAreResolvedBeforeTheCopyIsNamed) {
    dir.Write("b/Docs/f", "f");
    dir.Write("K/keep", "the rest of the backup volume");
    dir.Write("K/b/stale", "s");
    // "b/Docs/.." is "b", so the copy is K/b: "f" belongs in K/b/Docs and "stale" is extra. If the
    // raw last part ".." named the copy, the run would mirror into the folder above K and "keep"
    // would be at stake.
    const AListZadany& h = Run(dir / "b/Docs/..", dir / "K/./");
    EXPECT_EQ(Read("K/keep"), "the rest of the backup volume") << h.Puti;
    EXPECT_EQ(Read("K/b/Docs/f"), "f");
    EXPECT_FALSE(Exists("K/b/stale"));

    AListZadan t;
    // Resolves to "/", which contains any destination. The task is only checked here and never
    // run.
    t.Otkuda = "/usr/..";
    t.Kuda = dir / "K";
    const CheckResult r = ProverkaZadan(app, t, RealnyePuti(t));
    EXPECT_EQ(TekstProverki(app, r), app.strtab(kMsgCopyIntoItself));
}

TEST_F(Safety, SymlinkedTaskFoldersAreFollowedAndKept) {
    dir.Write("real/src/f", "f");
    dir.Mkdir("disk/backup");
    dir.Mkdir("elsewhere/copy");
    // Three links are crossed in one run. The source "src" leads to real/src, "backup" leads to
    // disk/backup, and the copy named "src" in there leads on to elsewhere/copy, where the file
    // must arrive.
    std::filesystem::create_directory_symlink(dir / "real/src", dir / "src");
    std::filesystem::create_directory_symlink(dir / "disk/backup", dir / "backup");
    // The user's copy folder is itself a link to a folder elsewhere.
    std::filesystem::create_directory_symlink(dir / "elsewhere/copy", dir / "disk/backup/src");
    const AListZadany& h = Run(dir / "src", dir / "backup");
    EXPECT_NE(h.Puti.find("добавлено = 1"), std::string::npos) << h.Puti << Failures(h);
    EXPECT_EQ(Read("elsewhere/copy/f"), "f");
    // Replacing a link by a real folder would also make the copy readable under its old path, so
    // the links themselves are checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "backup"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "disk/backup/src"));
    // The sizes of a configured task are measured through the links, which stay.
    AListZadan configured;
    InitZadan(configured, Weekdays::None);
    configured.Otkuda = dir / "src";
    configured.Kuda = dir / "backup";
    // Required by the call; the test reads the sizes from the configured task instead.
    std::int64_t a = 0, b = 0;
    ObnovRazmery(app, configured, a, b);
    // One file of one byte on each side. Measuring the links and not their targets would give
    // other sizes.
    EXPECT_EQ(configured.SizeO, 1);
    EXPECT_EQ(configured.SizeK, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "disk/backup/src"));
}

TEST_F(Safety, NothingIsWrittenThroughASymlinkInsideTheCopy) {
    dir.Write("src/Data/sub/new", "would land outside");
    dir.Write("src/Data/sub/deep/more", "so would this");
    dir.Mkdir("outside");
    dir.Mkdir("K/Data");
    // In the source "sub" is a real folder, in the copy it is a link. Opening K/Data/sub/new by
    // its path would follow the link and write into "outside".
    std::filesystem::create_directory_symlink(dir / "outside", dir / "K/Data/sub");
    // With this option the link must survive the run, so the engine cannot clear it away to make
    // room for a folder and has to report the entries below it as failed.
    app.opt.NeUdal = true;
    const AListZadany& h = Run(dir / "src/Data", dir / "K");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "outside")) << h.Puti;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "K/Data/sub"));
    EXPECT_NE(Failures(h).find(dir / "K/Data/sub"), std::string::npos) << Failures(h);
    // Each failure names the entry of the copy that could not be written, not its source.
    EXPECT_EQ(Failures(h).find(dir / "src/"), std::string::npos) << Failures(h);
}

TEST_F(Safety, NestedSourceAndCopyAreRefused) {
    dir.Write("data/small/f", "f");
    dir.Write("k/data/x/data/f", "f");
    struct Case {
        std::string from, to;
    };
    // The copy takes the source's last name: for k/data/x/data and destination "k" it is k/data,
    // which holds the source itself. The third case is the first one spelled with dots and a
    // trailing slash, so a plain comparison of the texts would miss it.
    const Case cases[] = {
        {dir / "data/small", dir / "data/small/backup"},  // the copy inside the source
        {dir / "k/data/x/data", dir / "k"},               // the source inside its copy
        {dir / "data/small", dir / "data/small/./b/../backup/"},
    };
    for (const Case& c : cases) {
        AListZadan t;
        t.Otkuda = c.from;
        t.Kuda = c.to;
        // The check gets the resolved paths beside the task as written, and only the check is
        // called, so the trees stay as they were.
        const CheckResult r = ProverkaZadan(app, t, RealnyePuti(t));
        EXPECT_EQ(TekstProverki(app, r), app.strtab(kMsgCopyIntoItself))
            << c.from << " -> " << c.to;
        // The refusal must not be put down to the source, which exists and can be read.
        EXPECT_FALSE(r.OnSourceSide());
    }
    EXPECT_FALSE(Exists("data/small/backup"));
    EXPECT_EQ(Read("k/data/x/data/f"), "f");
}

TEST_F(Safety, ReadOnlySourceFoldersDoNotLockTheCopy) {
    dir.Write("src/Data/ro/f", "one");
    dir.Write("src/Data/ro/sub/g", "g");
    dir.SetMtime("src/Data/ro/f", kT);
    ::chmod((dir / "src/Data/ro/sub").c_str(), 0555);
    ::chmod((dir / "src/Data/ro").c_str(), 0555);
    // Write permission on a folder does not bind root, so only an unprivileged run shows whether
    // the copy's folders stay writable until their contents are in place.
    std::string text = RunAsNobody(dir / "src/Data", dir / "K");
    if (!skipWhy.empty()) GTEST_SKIP() << skipWhy;
    EXPECT_EQ(Read("K/Data/ro/f"), "one") << text;
    EXPECT_EQ(Read("K/Data/ro/sub/g"), "g") << text;
    EXPECT_EQ(test::LStat(dir / "K/Data/ro").st_mode & 07777, 0555u);
    // A later run replaces, adds and deletes inside the read-only copy and restores its mode.
    ::chmod((dir / "src/Data/ro").c_str(), 0755);
    // "one" and "two" are both 3 bytes long, so it is the new time, no longer kT, that sets the
    // file apart from its copy.
    dir.Write("src/Data/ro/f", "two");
    dir.Write("src/Data/ro/added", "a");
    dir.Write("K/Data/ro/extra", "e");
    ::chmod((dir / "src/Data/ro").c_str(), 0555);
    text = RunAsNobody(dir / "src/Data", dir / "K");
    EXPECT_EQ(Read("K/Data/ro/f"), "two") << text;
    EXPECT_EQ(Read("K/Data/ro/added"), "a") << text;
    EXPECT_FALSE(Exists("K/Data/ro/extra")) << text;
    // The run had to open the folder for writing to make its three changes; this shows that it put
    // the source's mode back afterwards.
    EXPECT_EQ(test::LStat(dir / "K/Data/ro").st_mode & 07777, 0555u);
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;  // no failures
}

TEST_F(Safety, FolderTimesAreKept) {
    dir.Write("src/Data/a/f", "f");
    dir.Write("src/Data/b/g", "g");
    // An extra file, so the run both adds to and deletes from K/Data/b. Either step moves the
    // folder's time, which therefore has to be set after them.
    dir.Write("K/Data/b/old", "o");
    // The times are set once all files are written, because creating an entry updates the time of
    // its folder.
    dir.SetMtime("src/Data/a", kT);
    dir.SetMtime("src/Data/b", kT + 100);
    dir.SetMtime("src/Data", kT + 200);
    Run(dir / "src/Data", dir / "K");
    EXPECT_EQ(test::LStat(dir / "K/Data/a").st_mtim.tv_sec, kT);
    EXPECT_EQ(test::LStat(dir / "K/Data/b").st_mtim.tv_sec, kT + 100);
    EXPECT_EQ(test::LStat(dir / "K/Data").st_mtim.tv_sec, kT + 200);
}

TEST_F(Safety, ASecondRunOfTheSameCopyIsRefusedWhileOneRuns) {
    dir.Write("src/Data/f", "f");
    dir.Mkdir("K/Data");
    // Another run (here another process's lock) holds the copy.
    const int fd = ::open((dir / "K/Data").c_str(), O_RDONLY | O_DIRECTORY);
    // flock belongs to the open file description, so even from this same process it conflicts with
    // a lock the engine takes through a descriptor of its own.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const AListZadany& h = Run(dir / "src/Data", dir / "K");
    EXPECT_FALSE(Exists("K/Data/f"));
    EXPECT_NE(h.Puti.find(BuiltinTable(0).at(kMsgCopyInUse)), std::string::npos) << h.Puti;
    ::close(fd);
    // Closing the descriptor released the lock, so the same task now goes through: the refusal
    // leaves nothing behind that would block a later run.
    Run(dir / "src/Data", dir / "K");
    EXPECT_TRUE(Exists("K/Data/f"));

    // Two queued copies of one task in the same pass: the first runs, the second is refused.
    dir.Write("src/Data/g", "g");
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = dir / "src/Data";
        t->Kuda = dir / "K";
        std::lock_guard lock(app.listMutex);
        app.LisZapusk.push_back(std::move(t));
    }
    ZapuskOcheredi(app, PassStart::Scheduled, {});
    ASSERT_GE(app.LisZadany.size(), 2u);
    // The refused task was queued second, yet its row comes before that of the task that ran, so
    // the rows are read from the end in that order.
    const std::string refused = app.LisZadany[app.LisZadany.size() - 2]->Puti;
    const std::string ran = app.LisZadany.back()->Puti;
    EXPECT_NE(refused.find(BuiltinTable(0).at(kMsgCopyInUse)), std::string::npos) << refused;
    EXPECT_NE(ran.find("добавлено = 1"), std::string::npos) << ran;
}

TEST_F(Safety, TaskSizesAreMeasuredAfterARunOnlyWhereTheyAreShown) {
    // The command-line tool's case: nothing shows the sizes of configured tasks.
    test::FakeBridge noList(TaskSizes::NotShown);
    App tool(noList, clock, testFs);
    // app must come first: the source then holds a single file of 5 bytes. Each turn writes a file
    // under a new name, "f1" and then "f0", so that both passes have something to copy.
    for (App* a : {&app, &tool}) {
        dir.Write("src/Data/f" + std::to_string(a == &app), "12345");
        AListZadan configured;
        InitZadan(configured, Weekdays::None);
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = configured.Otkuda = dir / "src/Data";
        t->Kuda = configured.Kuda = dir / "K";
        t->OsnZadan = &configured;
        a->LisZapusk.push_back(std::move(t));
        ZapuskOcheredi(*a, PassStart::Scheduled, {});
        // -1 is the size still unmeasured. Had the second pass measured the source, it would have
        // found 10 bytes.
        EXPECT_EQ(configured.SizeO, a == &app ? 5 : -1);
    }
}

TEST_F(Safety, CopyOnlyFilesRemovesStaleTemporariesFromKuda) {
    app.opt.CopyOnlyFiles = true;
    dir.Write("src/f", "f");
    // With this option the files go straight into K and not into K/src, so leftovers have to be
    // looked for in K itself. The name is absent from the source, and the run must clear it while
    // it copies "f".
    dir.Write("K/.zelvo-tmp-0123456789abcdef", "left by a killed run");
    Run(dir / "src", dir / "K");
    EXPECT_FALSE(Exists("K/.zelvo-tmp-0123456789abcdef"));
    EXPECT_EQ(Read("K/f"), "f");
}

}  // namespace
}  // namespace zd

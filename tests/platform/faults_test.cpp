// The injected failures: each must look to the caller like the real one and leave the disk as
// the real one would (old target intact, no temporary file).
#include <gtest/gtest.h>

#include <functional>

#include "platform/faulty_filesystem.h"
#include "platform/posix_util.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::Present;
using test::ReadAll;
using test::TempCount;
using test::TempDir;
using Step = FaultyFileSystem::CopyStep;

// Each case arms one fault on a new file system object and copies over an existing target. The
// result must carry the error and the name of the step that failed, and the target folder must
// look as it did before the copy.
TEST(FaultyCopy, EachFaultLeavesTheOldTargetAndNoTemporary) {
    struct Case {
        const char* label;
        std::function<void(FaultyFileSystem&)> arm;
        int error;
        const char* operation;
    };
    // The three faults hit different moments: before any data is read, between chunks, and after
    // all data is written but before the new file takes the target's name.
    const Case cases[] = {
        {"disk full part-way", [](auto& f) { f.FailCopy(1, Step::Write, ENOSPC); }, ENOSPC,
         "write"},
        {"rename refused", [](auto& f) { f.FailCopy(1, Step::Rename, EACCES); }, EACCES, "rename"},
        {"source vanished", [](auto& f) { f.VanishBeforeCopy("data"); }, ENOENT, "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir src, dst;
        src.Write("data", std::string(5u << 20, 'n'));  // two chunks: the disk fills after one
        dst.Write("data", "old");
        FaultyFileSystem fs;
        c.arm(fs);
        const OpResult r = fs.CopyFile(src / "data", dst / "data", {});
        EXPECT_FALSE(r.ok);
        // A failure and a cancelled copy are separate outcomes, so an injected error must not be
        // reported as if the user had stopped it.
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_FALSE(r.text.empty());
        EXPECT_EQ(ReadAll(dst / "data"), "old");
        EXPECT_EQ(TempCount(dst.path()), 0);
    }
}

TEST(FaultyCopy, CountsCopiesFromWhenTheFaultWasArmed) {
    TempDir src, dst;
    src.Write("a", "a");
    FaultyFileSystem fs;
    ASSERT_TRUE(fs.CopyFile(src / "a", dst / "a", {}).ok);
    // The copy of "a" above does not count, because numbering starts at the call that arms the
    // fault. The copy to "b" is number 1 and passes, the one to "c" is number 2 and fails.
    fs.FailCopy(2, Step::Rename, EIO);
    EXPECT_TRUE(fs.CopyFile(src / "a", dst / "b", {}).ok);
    EXPECT_EQ(fs.CopyFile(src / "a", dst / "c", {}).error, EIO);
    EXPECT_TRUE(fs.CopyFile(src / "a", dst / "d", {}).ok);  // the fault fires once
    EXPECT_FALSE(Present(dst / "c"));
}

TEST(FaultyCopy, SymlinkCopyFailsTheSameWay) {
    TempDir src, dst;
    // The link points to nothing, so the copy can only succeed or fail as a copy of the link
    // itself; following it would give ENOENT instead of the armed error.
    ASSERT_EQ(::symlink("target", (src / "link").c_str()), 0);
    dst.Write("link", "old");
    FaultyFileSystem fs;
    // The same object serves both rounds. A fault fires once and is then spent, so arming number 1
    // again means the next copy, not the first one ever made.
    for (const Step step : {Step::Write, Step::Rename}) {
        fs.FailCopy(1, step, ENOSPC);
        EXPECT_EQ(fs.CopyFile(src / "link", dst / "link", {}).error, ENOSPC);
        EXPECT_EQ(ReadAll(dst / "link"), "old");
        EXPECT_EQ(TempCount(dst.path()), 0);
    }
}

// A network or FUSE mount's "try again": EINTR is always tried again, EAGAIN a few times, and
// ESTALE once more from freshly opened folders; what lasts is the file's failure, with the old
// target kept and no temporary file left.
TEST(FaultyCopy, ASlowMountIsTriedAgainWithinBounds) {
    // "times" is how many attempts in a row fail with the error, and "copied" is whether the copy
    // should still come through in the end.
    struct Case {
        const char* label;
        Step step;
        int error;
        int times;
        bool copied;
    };
    // The two EAGAIN rows sit on either side of the limit: after kBusyRetries failures one attempt
    // is left and succeeds, and one failure more uses that up. ESTALE allows a single new start,
    // so a second one is final.
    const Case cases[] = {
        {"interrupted, again and again", Step::Rename, EINTR, 20, true},
        {"busy a few times", Step::Rename, EAGAIN, posix::kBusyRetries, true},
        {"busy for longer", Step::Rename, EAGAIN, posix::kBusyRetries + 1, false},
        {"stale once", Step::Write, ESTALE, 1, true},
        {"stale again after reopening", Step::Write, ESTALE, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir src, dst;
        const std::string data(5u << 20, 's');
        src.Write("data", data);
        dst.Write("data", "old");
        FaultyFileSystem fs;
        fs.FailCopy(1, c.step, c.error, c.times);
        const OpResult r = fs.CopyFile(src / "data", dst / "data", {});
        EXPECT_EQ(r.ok, c.copied) << r.text;
        if (!c.copied) {
            EXPECT_EQ(r.error, c.error);
            EXPECT_EQ(r.operation, c.step == Step::Write ? "write" : "rename");
        }
        // Comparing the whole content matters for a retry in the middle of writing: data written
        // twice or left out would show up here, where a bare success flag would not.
        EXPECT_EQ(ReadAll(dst / "data"), c.copied ? data : "old");
        EXPECT_EQ(TempCount(dst.path()), 0);
    }
}

TEST(FaultyRemoval, RefusedEntriesAndEverythingAboveThemStay) {
    TempDir dir;
    dir.Write("top/a/keep", "x");
    dir.Write("top/a/other", "x");
    dir.Write("top/b/file", "x");
    dir.Write("single/keep", "x");
    FaultyFileSystem fs;
    // The refusal goes by entry name, so it covers "keep" in both "single" and "top/a".
    fs.RefuseRemoval("keep");

    const OpResult r = fs.DeleteFile(dir / "single/keep");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EACCES);
    EXPECT_TRUE(Present(dir / "single/keep"));

    // One refused entry does not end the deletion. "other" and "b" still go, while "a" and "top"
    // stay because they are not empty.
    EXPECT_FALSE(fs.DeleteTree(dir / "top"));
    EXPECT_TRUE(Present(dir / "top/a/keep"));
    EXPECT_FALSE(Present(dir / "top/a/other"));
    EXPECT_FALSE(Present(dir / "top/b"));

    // With the refusal lifted, a second call on the same half-deleted tree finishes the job.
    fs.Clear();
    EXPECT_TRUE(fs.DeleteTree(dir / "top"));
}

}  // namespace
}  // namespace zd

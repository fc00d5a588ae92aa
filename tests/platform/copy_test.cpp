// Copying files and symlinks: what arrives, what is kept, and what a cancelled copy leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/linux_filesystem.h"
#include "platform/temp_names.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::LStat;
using test::ReadAll;
using test::TempCount;
using test::TempDir;

// More than two chunks of the copy, with a tail, and no run of equal bytes to hide a
// misplaced block.
std::string BigContent() {
    // 9437187 bytes: two chunks of 4 MiB and a tail of 1 MiB and 3 bytes.
    std::string s((9u << 20) + 3, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start gives the same bytes on each
        // call.
        x = x * 1103515245u + 12345u;
        // Takes the top byte, because the low bits of such a generator repeat after a short
        // period.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

class CopyFile : public ::testing::Test {
  protected:
    // Source and target are separate folders, so a temporary counted in dst can only come from the
    // copy.
    TempDir src, dst;
    LinuxFileSystem fs;
};

TEST_F(CopyFile, KeepsContentModeAndTimes) {
    src.Write("small", "hello");
    src.Write("empty", "");
    // A newly created file does not normally get execute bits, so this mode arrives only if the
    // copy sets it.
    ASSERT_EQ(::chmod((src / "small").c_str(), 0751), 0);
    // Access time first, then modification time. They differ, so swapped values would show, and
    // the odd nanoseconds reveal a copy that keeps whole seconds only.
    const timespec times[2] = {{1300000000, 111}, {1600000000, 987654321}};
    for (const char* name : {"small", "empty"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::utimensat(AT_FDCWD, (src / name).c_str(), times, 0), 0);
        const OpResult r = fs.CopyFile(src / name, dst / name, {});
        ASSERT_TRUE(r.ok) << r.operation << ": " << r.text;
        const struct stat b = LStat(dst / name);  // before reading moves the access time
        EXPECT_EQ(ReadAll(dst / name), ReadAll(src / name));
        EXPECT_EQ(b.st_mode, LStat(src / name).st_mode);
        EXPECT_EQ(b.st_mtim.tv_sec, 1600000000);
        EXPECT_EQ(b.st_mtim.tv_nsec, 987654321);
        EXPECT_EQ(b.st_atim.tv_sec, 1300000000);
    }
    EXPECT_EQ(TempCount(dst.path()), 0);
}

TEST_F(CopyFile, LargeFileArrivesWholeWithRisingProgressThroughATempFile) {
    const std::string content = BigContent();
    src.Write("big", content);
    std::vector<std::int64_t> seen;
    int tempsDuringCopy = 0;
    CopyOptions options;
    options.progress = [&](std::int64_t bytes) {
        seen.push_back(bytes);
        // Counted from inside the callback, since the temporary exists only while the copy is
        // running.
        tempsDuringCopy = std::max(tempsDuringCopy, TempCount(dst.path()));
    };
    const OpResult r = fs.CopyFile(src / "big", dst / "big", options);
    ASSERT_TRUE(r.ok) << r.operation << ": " << r.text;
    EXPECT_TRUE(ReadAll(dst / "big") == content);
    // At 4 MiB a chunk, 9437187 bytes take at least three steps: 4 MiB, 8 MiB and the end.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(tempsDuringCopy, 1);  // the copy wrote into a recognisable temporary
    EXPECT_EQ(TempCount(dst.path()), 0);
}

TEST_F(CopyFile, ReplacesAnExistingTarget) {
    src.Write("f", "new");
    // Longer than the new content, so bytes left over from the old file would show at the end.
    dst.Write("f", "old and longer");
    ASSERT_TRUE(fs.CopyFile(src / "f", dst / "f", {}).ok);
    EXPECT_EQ(ReadAll(dst / "f"), "new");
}

TEST_F(CopyFile, CancelledAfterTheFirstChunkLeavesTheOldTarget) {
    src.Write("big", BigContent());
    dst.Write("big", "old");
    int asked = 0;
    CopyOptions options;
    // Says yes to the first question only. A copy that asked again would be told to go on, and
    // asked would be 2.
    options.cancel = [&] { return ++asked == 1; };
    const OpResult r = fs.CopyFile(src / "big", dst / "big", options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.error, ECANCELED);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadAll(dst / "big"), "old");
    EXPECT_EQ(TempCount(dst.path()), 0);
}

TEST_F(CopyFile, SourcesThatCannotBeCopiedLeaveTargetAndFolderAlone) {
    src.Mkdir("folder");
    dst.Write("t", "old");
    struct Case {
        std::string source;
        int error;
    };
    // A folder is refused with EISDIR, not copied as an empty file. In both cases the old target
    // must survive.
    for (const Case& c : {Case{src / "missing", ENOENT}, Case{src / "folder", EISDIR}}) {
        SCOPED_TRACE(c.source);
        const OpResult r = fs.CopyFile(c.source, dst / "t", {});
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.text.empty());
        EXPECT_EQ(ReadAll(dst / "t"), "old");
        EXPECT_EQ(TempCount(dst.path()), 0);
    }
}

TEST_F(CopyFile, TargetInAMissingFolderFails) {
    src.Write("f", "x");
    const OpResult r = fs.CopyFile(src / "f", dst / "no/such/f", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOENT);
    // The operation names the step that failed: the source could be read, and making the file in
    // the target folder could not be done.
    EXPECT_EQ(r.operation, "create");
}

TEST_F(CopyFile, SymlinkIsCopiedAsALinkWithItsOwnTime) {
    src.Write("real", "data");
    ASSERT_EQ(::symlink("real", (src / "link").c_str()), 0);
    // Leads nowhere, so a copy that followed links would fail here with ENOENT.
    ASSERT_EQ(::symlink("../elsewhere/none", (src / "dangling").c_str()), 0);
    src.SetMtime("link", 1500000000);
    src.SetMtime("dangling", 1500000002);
    dst.Write("link", "a file that the link replaces");

    struct Case {
        const char* name;
        const char* text;
        std::int64_t mtime;
    };
    for (const auto& [name, text, mtime] :
         {Case{"link", "real", 1500000000}, Case{"dangling", "../elsewhere/none", 1500000002}}) {
        SCOPED_TRACE(name);
        const OpResult r = fs.CopyFile(src / name, dst / name, {});
        ASSERT_TRUE(r.ok) << r.operation << ": " << r.text;
        const struct stat st = LStat(dst / name);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(st.st_mtim.tv_sec, mtime);
        // readlink writes no terminating zero. The cleared buffer and the size less one leave a
        // zero at the end for the comparison.
        char buf[64] = {};
        ASSERT_GT(::readlink((dst / name).c_str(), buf, sizeof buf - 1), 0);
        EXPECT_STREQ(buf, text);
    }
    EXPECT_EQ(TempCount(dst.path()), 0);
}

// Across file systems the kernel refuses to copy by itself and the copy goes by read and write.
TEST_F(CopyFile, AcrossFileSystemsByReadAndWrite) {
    src.Mkdir("mnt");
    // 16 MiB leaves room for the source of about 9 MiB.
    test::TmpfsMount mount(src / "mnt", "size=16m");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    const std::string content = BigContent();
    src.Write("mnt/big", content);
    dst.Write("big", "old");
    std::int64_t last = 0;
    CopyOptions options;
    options.progress = [&](std::int64_t bytes) { last = bytes; };
    const OpResult r = fs.CopyFile(src / "mnt/big", dst / "big", options);
    ASSERT_TRUE(r.ok) << r.operation << ": " << r.text;
    EXPECT_TRUE(ReadAll(dst / "big") == content);
    EXPECT_EQ(last, static_cast<std::int64_t>(content.size()));
}

// Rewrites the source while its first chunk is being copied, as a program saving it would.
class RewritingFs : public LinuxFileSystem {
  public:
    std::string source;
    std::function<void(const std::string&)> change;

  protected:
    int OnCopyChunk(const std::string&, std::int64_t bytesSoFar) override {
        // Acts only up to the first 4 MiB, so the source changes once with most of the file still
        // to be copied.
        if (bytesSoFar <= (4 << 20)) change(source);
        return 0;
    }
};

TEST_F(CopyFile, ASourceChangedDuringTheCopyGivesNoTornCopy) {
    // Each change runs after the first chunk. The second cuts the source from 9437187 to 5242880
    // bytes, so the next chunk finds less than a full 4 MiB.
    const std::vector<std::function<void(const std::string&)>> changes = {
        // Same size, time set back to the old one: only the change time tells.
        [](const std::string& p) {
            // The times are taken before the write and put back after fclose, which flushes the
            // text and would move them again. Mode r+ keeps the length.
            const struct stat before = LStat(p);
            std::FILE* f = std::fopen(p.c_str(), "r+");
            std::fputs("NEW", f);
            std::fclose(f);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        },
        [](const std::string& p) { ::truncate(p.c_str(), 5 << 20); },
    };
    for (const auto& change : changes) {
        // Both files are written afresh, because the change in an earlier round altered the
        // source.
        src.Write("big", BigContent());
        dst.Write("big", "old");
        RewritingFs rewriting;
        rewriting.source = src / "big";
        rewriting.change = change;
        const OpResult r = rewriting.CopyFile(src / "big", dst / "big", {});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(ReadAll(dst / "big"), "old");
        EXPECT_EQ(TempCount(dst.path()), 0);
    }
}

TEST(TempNames, OnlyTheCopysOwnPatternIsRecognised) {
    EXPECT_TRUE(IsTempName(".zelvo-tmp-0123456789abcdef"));
    // The name must be the prefix with its dot and exactly 16 lowercase hexadecimal digits. The
    // near misses have no digits, capitals, 17 digits, no dot, or a g at the end.
    for (const char* name : {".zelvo-tmp-", ".zelvo-tmp-notes", ".zelvo-tmp-0123456789ABCDEF",
                             ".zelvo-tmp-0123456789abcdef0", "zelvo-tmp-0123456789abcdef",
                             ".zelvo-tmp-0123456789abcdeg", "file.txt"})
        EXPECT_FALSE(IsTempName(name)) << name;
}

TEST(TempNames, StaleTemporariesAreRemovedAndNothingElse) {
    TempDir dir;
    dir.Write(".zelvo-tmp-00000000000000aa", "left by a killed copy");
    ASSERT_EQ(::symlink("x", (dir / ".zelvo-tmp-00000000000000bb").c_str()), 0);
    dir.Write(".zelvo-tmp-notes", "the user's");
    dir.Write("file", "the user's");
    dir.Mkdir(".zelvo-tmp-00000000000000cc");
    LinuxFileSystem fs;
    // The file ending in aa and the link ending in bb go. The folder ending in cc fits the pattern
    // but stays.
    EXPECT_EQ(fs.RemoveStaleTemps(dir.path()), 2);
    // Left are the notes, the plain file and the folder, so the listing includes names that begin
    // with a dot.
    EXPECT_EQ(fs.ListFolder(dir.path()).entries.size(), 3u);
}

}  // namespace
}  // namespace zd

// What a copy keeps beside the bytes: holes, extended attributes, ACLs, other names of a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/hard_links.h"
#include "platform/linux_filesystem.h"
#include "platform/sparse_copy.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::LStat;
using test::ReadAll;
using test::TempCount;
using test::TempDir;

constexpr std::int64_t kMiB = 1 << 20;

// A file of size bytes whose data is only the given pieces (offset, text); the rest is holes.
void WriteSparse(const std::string& path, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    for (const auto& [at, text] : pieces)
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), at), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// The whole file in one read (ReadAll goes byte by byte: too slow for files of many MiB).
std::string Contents(const std::string& path) {
    std::string s(static_cast<std::size_t>(LStat(path).st_size), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = ::pread(fd, s.data(), s.size(), 0);
    ::close(fd);
    return n == static_cast<ssize_t>(s.size()) ? s : std::string("(unreadable)");
}

std::string Xattr(const std::string& path, const char* name) {
    char value[256];
    const ssize_t n = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
}

// The stored form of an access ACL: owner rw, user id rw, owning group r, mask, others none.
std::string AclWithUser(unsigned id, unsigned mask) {
    std::string acl = {2, 0, 0, 0};  // version
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t who) {
        for (int i = 0; i < 2; ++i)
            acl += static_cast<char>(tag >> (8 * i));
        for (int i = 0; i < 2; ++i)
            acl += static_cast<char>(perm >> (8 * i));
        for (int i = 0; i < 4; ++i)
            acl += static_cast<char>(who >> (8 * i));
    };
    entry(0x01, 6, 0xffffffff);  // owner
    entry(0x02, 6, id);          // named user
    entry(0x04, 4, 0xffffffff);  // owning group
    entry(0x10, static_cast<std::uint16_t>(mask), 0xffffffff);
    entry(0x20, 0, 0xffffffff);  // others
    return acl;
}

void SetAcl(const std::string& path, const char* name, const std::string& acl) {
    ASSERT_EQ(::setxattr(path.c_str(), name, acl.data(), acl.size(), 0), 0) << path;
}

class Keeps : public ::testing::Test {
  protected:
    TempDir src, dst;
    LinuxFileSystem fs;
};

TEST_F(Keeps, HolesStayHolesAndDataArrives) {
    struct Case {
        const char* name;
        std::int64_t size;
        std::vector<std::pair<std::int64_t, std::string>> pieces;
    };
    const std::string block(8192, 'x');
    const std::vector<Case> cases = {
        {"middle", 16 * kMiB, {{kMiB, block}}},
        {"ends", 16 * kMiB, {{0, block}, {16 * kMiB - 8192, block}}},
        {"trailing hole", 9 * kMiB, {{0, std::string(5 * kMiB, 'y')}}},
        {"only a hole", 10240 * kMiB, {}},  // read back as blocks only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSparse(src / c.name, c.size, c.pieces);
        const OpResult r = fs.CopyFile(src / c.name, dst / c.name, {});
        ASSERT_TRUE(r.ok) << r.operation << ": " << r.text;
        const struct stat a = LStat(src / c.name), b = LStat(dst / c.name);
        EXPECT_EQ(b.st_size, c.size);
        EXPECT_LE(b.st_blocks, a.st_blocks);
        if (c.size <= 16 * kMiB) {
            EXPECT_TRUE(Contents(dst / c.name) == Contents(src / c.name));
        }
    }
    EXPECT_EQ(TempCount(dst.path()), 0);
}

TEST_F(Keeps, ExtentMoverPassesHolesWhateverTheChunk) {
    WriteSparse(src / "f", 3 * kMiB, {{kMiB, "abc"}, {2 * kMiB + 5, "de"}});
    const int in = ::open((src / "f").c_str(), O_RDONLY);
    const int out = ::open((dst / "f").c_str(), O_WRONLY | O_CREAT, 0600);
    ExtentMover mover(in, out, 3 * kMiB, true);
    std::int64_t done = 0;
    for (ssize_t n; (n = mover.Move(1000)) > 0;)
        done += n;
    EXPECT_EQ(done, 3 * kMiB);
    EXPECT_EQ(mover.Finish(), 0);
    ::close(in);
    ::close(out);
    EXPECT_TRUE(ReadAll(dst / "f") == ReadAll(src / "f"));
}

TEST_F(Keeps, XattrsAndAclArriveAndInheritedAclGoes) {
    src.Write("f", "data");
    ASSERT_EQ(::chmod((src / "f").c_str(), 0660), 0);
    ASSERT_EQ(::setxattr((src / "f").c_str(), "user.colour", "blue", 4, 0), 0);
    SetAcl(src / "f", "system.posix_acl_access", AclWithUser(65534, 6));
    src.Write("plain", "data");
    // A folder whose default ACL every new file inherits: the copy of a file without an ACL
    // must not keep the inherited one.
    dst.Mkdir("in");
    SetAcl(dst / "in", "system.posix_acl_default", AclWithUser(65534, 7));

    ASSERT_TRUE(fs.CopyFile(src / "f", dst / "f", {}).ok);
    ASSERT_TRUE(fs.CopyFile(src / "plain", dst / "in/plain", {}).ok);
    EXPECT_EQ(Xattr(dst / "f", "user.colour"), "blue");
    EXPECT_EQ(Xattr(dst / "f", "system.posix_acl_access"), AclWithUser(65534, 6));
    EXPECT_EQ(LStat(dst / "f").st_mode & 07777, 0660u);
    EXPECT_EQ(Xattr(dst / "in/plain", "system.posix_acl_access"), "(none)");
    EXPECT_EQ(LStat(dst / "in/plain").st_mode & 07777, LStat(src / "plain").st_mode & 07777);
}

TEST_F(Keeps, FolderAttributesFollowTheSource) {
    src.Mkdir("d");
    dst.Mkdir("d");
    ASSERT_EQ(::setxattr((src / "d").c_str(), "user.a", "1", 1, 0), 0);
    ASSERT_EQ(::setxattr((dst / "d").c_str(), "user.stale", "1", 1, 0), 0);
    SetAcl(src / "d", "system.posix_acl_default", AclWithUser(65534, 6));
    ASSERT_TRUE(fs.CopyAttributes(src / "d", dst / "d").ok);
    EXPECT_EQ(Xattr(dst / "d", "user.a"), "1");
    EXPECT_EQ(Xattr(dst / "d", "user.stale"), "(none)");
    EXPECT_EQ(Xattr(dst / "d", "system.posix_acl_default"), AclWithUser(65534, 6));
}

// ramfs keeps no extended attributes at all.
TEST_F(Keeps, DestinationWithoutXattrsNarrowsTheGroupBits) {
    const test::TmpfsMount ramfs(dst.path(), "", "ramfs");
    if (!ramfs.ok()) GTEST_SKIP() << ramfs.why();
    src.Write("f", "data");
    ASSERT_EQ(::setxattr((src / "f").c_str(), "user.colour", "blue", 4, 0), 0);
    // 0660: the group bits are the mask; the owning group itself may only read.
    SetAcl(src / "f", "system.posix_acl_access", AclWithUser(65534, 6));
    ASSERT_EQ(LStat(src / "f").st_mode & 07777, 0660u);
    const OpResult r = fs.CopyFile(src / "f", dst / "f", {});
    EXPECT_TRUE(r.ok) << r.operation << ": " << r.text;
    EXPECT_EQ(LStat(dst / "f").st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(dst / "f"), "data");
}

TEST_F(Keeps, OtherNamesBecomeLinksToTheCopyWhileItIsThere) {
    src.Write("a", "shared");
    ASSERT_EQ(::link((src / "a").c_str(), (src / "b").c_str()), 0);
    ASSERT_EQ(::link((src / "a").c_str(), (src / "c").c_str()), 0);
    src.Write("single", "own");
    HardLinks links;
    CopyOptions options;
    options.links = &links;
    for (const char* name : {"a", "b", "single"})
        ASSERT_TRUE(fs.CopyFile(src / name, dst / name, options).ok) << name;
    EXPECT_EQ(LStat(dst / "a").st_ino, LStat(dst / "b").st_ino);
    EXPECT_EQ(LStat(dst / "a").st_nlink, 2u);
    EXPECT_EQ(LStat(dst / "single").st_nlink, 1u);
    // The first copy replaced by something else meanwhile: the next name is copied on its own.
    ASSERT_EQ(::unlink((dst / "a").c_str()), 0);
    dst.Write("a", "another file");
    ASSERT_TRUE(fs.CopyFile(src / "c", dst / "c", options).ok);
    EXPECT_EQ(ReadAll(dst / "c"), "shared");
    EXPECT_NE(LStat(dst / "c").st_ino, LStat(dst / "a").st_ino);
    EXPECT_EQ(TempCount(dst.path()), 0);
}

}  // namespace
}  // namespace zd

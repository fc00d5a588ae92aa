// A mirror keeps what `cp -a` keeps of a tree: holes, extended attributes, ACLs and hard links,
// compared with what cp -a makes of the same tree (where the tools are there).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "sync/taskrun.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

namespace fsys = std::filesystem;

// What a shell command printed; empty when it failed.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        if (::pclose(p) != 0) out.clear();
    }
    return out;
}

bool Have(const char* tool) {
    return !Output(std::string("command -v ") + tool).empty();
}

void Sparse(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "data", 4, size / 2), 4);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// For each file below root: its allocated blocks, and which other names share its inode.
struct TreeFacts {
    std::map<std::string, blkcnt_t> blocks;
    std::set<std::set<std::string>> linked;  // names of one inode, for inodes of several names
};

TreeFacts Facts(const std::string& root) {
    TreeFacts t;
    std::map<ino_t, std::set<std::string>> names;
    for (const auto& e : fsys::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (!S_ISREG(st.st_mode)) continue;
        const std::string rel = fsys::relative(e.path(), root).string();
        t.blocks[rel] = st.st_blocks;
        names[st.st_ino].insert(rel);
    }
    for (const auto& [ino, group] : names)
        if (group.size() > 1) t.linked.insert(group);
    return t;
}

class LikeCp : public test::SyncFixture {};

TEST_F(LikeCp, MirrorKeepsHolesAttributesAclsAndLinksAsCpDoes) {
    if (!Have("getfattr") || !Have("getfacl") || !Have("setfacl"))
        GTEST_SKIP() << "getfattr and getfacl (packages attr, acl) are not installed";
    dir.Mkdir("s/sub");
    Sparse(dir / "s/sparse", 64 << 20);
    Sparse(dir / "s/big", 12 << 20);  // copied by a thread of its own
    dir.Write("s/shared", "one file, three names");
    dir.Write("s/plain", "x");
    ASSERT_EQ(::link((dir / "s/shared").c_str(), (dir / "s/sub/second").c_str()), 0);
    ASSERT_EQ(::link((dir / "s/shared").c_str(), (dir / "s/third").c_str()), 0);
    ASSERT_EQ(::link((dir / "s/big").c_str(), (dir / "s/sub/big2").c_str()), 0);
    ASSERT_EQ(::setxattr((dir / "s/plain").c_str(), "user.note", "kept", 4, 0), 0);
    ASSERT_EQ(::setxattr((dir / "s/sub").c_str(), "user.folder", "too", 3, 0), 0);
    ASSERT_EQ(::chmod((dir / "s/plain").c_str(), 0640), 0);
    const std::string s = dir / "s";
    ASSERT_EQ(Output("setfacl -m u:65534:rw '" + s + "/plain' && setfacl -d -m u:65534:rx '" + s +
                     "/sub' && echo ok"),
              "ok\n");

    app.opt.PokPreduprOkn = false;
    QueuedRun& t = Queue("s", "d");
    std::string result;
    AnalizZadan(app, t, "", result);
    SyncZadan(app, t, false, false);
    ASSERT_TRUE(app.LisZadany.back()->Sboi.empty()) << app.LisZadany.back()->Sboi[0].op;
    ASSERT_EQ(Output("cp -a '" + s + "' '" + dir.path() + "/cp' && echo ok"), "ok\n");

    const std::string ours = dir / "d/s", theirs = dir / "cp";
    const TreeFacts a = Facts(ours), b = Facts(theirs);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (const auto& [rel, blocks] : b.blocks) {
        SCOPED_TRACE(rel);
        EXPECT_LE(a.blocks.at(rel), blocks);
    }
    EXPECT_EQ(a.linked, b.linked);
    EXPECT_EQ(a.linked.size(), 2u);
    for (const char* tool : {"getfattr -R -d -m - .", "getfacl -R ."}) {
        SCOPED_TRACE(tool);
        const std::string mine = Output("cd '" + ours + "' && " + tool + " | sort");
        EXPECT_NE(mine, "");
        EXPECT_EQ(mine, Output("cd '" + theirs + "' && " + tool + " | sort"));
    }
}

}  // namespace
}  // namespace zd

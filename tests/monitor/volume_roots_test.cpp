// The panes' top level from a mount table and an fstab of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser/monitor/volume_roots.h"
#include "tests/support/tempdir.h"

namespace zd::test {
namespace {

using Kind = PaneRoot::Kind;

TEST(VolumeRoots, HomeRootThenUserVisibleVolumesInMountOrder) {
    TempDir dir;
    dir.Mkdir("real/me");
    // The home folder is given as a link and expected back as the folder it leads to.
    std::filesystem::create_directory_symlink(dir / "real/me", dir / "me");
    // The fifth field is the mount point, the type follows the lone dash, and \040 stands for a
    // space. The stream is a temporary, so the file is closed and complete before ListRoots reads
    // it.
    std::ofstream(dir / "mountinfo")
        << "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
           "21 20 0:5 / /proc rw - proc proc rw\n"
           "22 20 0:6 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
           "23 20 0:7 / /run/user/0 rw - tmpfs tmpfs rw\n"
           "24 20 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
           "25 20 8:17 / /media/tester/USB rw - vfat /dev/sdb1 rw\n"
           "26 20 8:18 / /media/other/THEIRS rw - vfat /dev/sdb2 rw\n"
           "27 20 8:19 / /run/media/tester/My\\040Disk rw - exfat /dev/sdb3 rw\n"
           "28 20 8:20 / /mnt/disk rw - ext4 /dev/sdc1 rw\n"
           "29 20 8:21 / /srv/data rw - ext4 /dev/sdc2 rw\n"
           "30 20 8:22 / /srv/shown\\040here rw - ext4 /dev/sdc3 rw\n"
           "31 20 8:23 / /mnt/hidden rw - ext4 /dev/sdc4 rw\n"
           "32 20 8:24 / /media/tester/.secret rw - ext4 /dev/sdc5 rw\n"
           "33 20 0:40 / /mnt/auto rw - autofs systemd-1 rw\n"
           "34 33 8:25 / /mnt/auto rw - ext4 /dev/sdd1 rw\n"
           "35 20 0:41 / /media/tester/Gone rw - autofs systemd-1 rw\n"
           "36 20 0:42 / /media/ram rw - tmpfs tmpfs rw\n"
           "37 20 0:43 / /media/tester rw - tmpfs tmpfs rw\n"
           "garbage line\n";
    // Under /srv only the entry with x-gvfs-show appears, and a line that is a comment does not
    // count. x-gvfs-hide removes a folder under /mnt, where /mnt/disk is listed without any
    // option.
    std::ofstream(dir / "fstab") << "# /srv/data is left alone\n"
                                    "/dev/sdc3 /srv/shown\\040here ext4 defaults,x-gvfs-show 0 2\n"
                                    "/dev/sdc4 /mnt/hidden ext4 defaults,x-gvfs-hide 0 2\n";
    RootSources sources{dir / "mountinfo", dir / "fstab", dir / "me", "tester"};
    // /mnt/auto is in the table twice; its autofs line is passed over and the ext4 line gives the
    // entry. Gone has only an autofs line and is left out. /media/ram is listed, but
    // /media/tester, which holds the user's volumes, is not.
    const std::vector<PaneRoot> expected = {
        {dir / "real/me", "me", Kind::Home},
        {"/", "/", Kind::System},
        {"/media/tester/USB", "USB", Kind::Removable},
        {"/run/media/tester/My Disk", "My Disk", Kind::Removable},
        {"/mnt/disk", "disk", Kind::Volume},
        {"/srv/shown here", "shown here", Kind::Volume},
        {"/mnt/auto", "auto", Kind::Volume},
        {"/media/ram", "ram", Kind::Removable},
    };
    const auto roots = ListRoots(sources);
    // Ends the test on a different count, so the loop never reads past the end of expected.
    ASSERT_EQ(roots.size(), expected.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].path, expected[i].path) << i;
        EXPECT_EQ(roots[i].caption, expected[i].caption) << i;
        EXPECT_EQ(roots[i].kind, expected[i].kind) << i;
    }
}

TEST(VolumeRoots, MissingSourcesStillGiveTheRoot) {
    // An empty home gives no Home entry, and the root is listed even though no table names it.
    const RootSources sources{"/nonexistent/mountinfo", "/nonexistent/fstab", "", "tester"};
    EXPECT_EQ(ListRoots(sources), (std::vector<PaneRoot>{{"/", "/", Kind::System}}));
}

}  // namespace
}  // namespace zd::test

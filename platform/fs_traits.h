// What a destination's file system keeps (LinuxFileSystem::Traits is defined beside these),
// and how a failed permission change is judged on it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

#include "core/fs_traits.h"
#include "platform/at_path.h"

namespace zd {

// What a file system of that mount-table type keeps, as far as its type tells ("vfat",
// "fuse.fusefat", "exfat", "fuseblk", "cifs", "fuse.sshfs", ...).
FsTraits TraitsOfType(std::string_view fsType);

namespace posix {

// Whether a chmod of an entry on the file system of `fd` that failed with `err` means that
// the file system keeps no permission bits (FAT, exFAT, NTFS and SMB mounts, FUSE drivers
// without chmod), rather than that the change was not allowed.
bool ModesNotKept(int fd, int err);
// The same for the entry `path` names.
bool ModesNotKeptAt(const AtPath& path, int err);

// Whether the file of `fd` lies on a FUSE mount. Some FUSE drivers stamp the time of a rename
// on the file renamed (fusefat), while the kernel still shows the time it had: a copy there
// sets its time again after the rename.
bool OnFuse(int fd);
// Sets the access and last-write times of `path` (never following a symlink; both given:
// fusefat takes a time left out for "now"); 0, or the errno.
int SetTimes(const std::string& path, const timespec times[2]);

}  // namespace posix
}  // namespace zd

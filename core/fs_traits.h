// What the file system of a destination copy can hold, found out once per run (platform/
// fs_traits.cpp): a USB stick formatted FAT or exFAT, an NTFS disk or a network share keeps
// less than a Linux tree holds, and a run acts on that instead of failing file by file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zd {

struct FsTraits {
    std::string name;           // as the mount table names it: "ext4", "vfat", "fuse.sshfs", ...
    bool keepsModes = true;     // permission bits set on a file stay
    bool keepsOwners = true;    // a file's owner and group can be set
    bool keepsSymlinks = true;  // symlinks can be created
    bool foldsCase = false;     // "a.txt" and "A.TXT" are one entry
    // Names are refused that contain < > : " \ | ? * or a control character, that end in a dot
    // or a blank, or that are longer than 255 UTF-16 units (FAT, exFAT, NTFS).
    bool windowsNames = false;
    std::int64_t maxFileSize = INT64_MAX;  // FAT32: 4 GiB - 1

    // Whether a file of this name can be created on the file system.
    bool Holds(std::string_view entry) const;
};

}  // namespace zd

#include "platform/fs_traits.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <array>
#include <cctype>
#include <optional>

#include "platform/drive_memory.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"
#include "platform/temp_names.h"

namespace zd {
namespace {

constexpr std::uint32_t kFuseMagic = 0x65735546;

// A probe entry in the folder, removed again when the object goes.
class Probe {
  public:
    Probe(int dir, std::string name) : dir_(dir), name_(std::move(name)) {}
    ~Probe() { ::unlinkat(dir_, name_.c_str(), 0); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    const char* name() const { return name_.c_str(); }

  private:
    int dir_;
    std::string name_;
};

bool ModeSticks(int fd, mode_t mode) {
    struct stat st {};
    return ::fchmod(fd, mode) == 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode;
}

std::string Upper(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The type a FUSE block driver serves, from the boot sector of its device (readable by root
// and the disk group): "exfat", "ntfs" or "vfat"; nothing when it cannot be read or is none.
std::optional<std::string> BlockFsType(const std::string& device) {
    const posix::UniqueFd fd(::open(device.c_str(), O_RDONLY | O_CLOEXEC));
    char sector[512] = {};
    if (!fd || ::pread(fd.get(), sector, sizeof sector, 0) != sizeof sector) return std::nullopt;
    const std::string_view s(sector, sizeof sector);
    if (s.substr(3, 8) == "EXFAT   ") return "exfat";
    if (s.substr(3, 8) == "NTFS    ") return "ntfs";
    if (s.substr(82, 8) == "FAT32   " || s.substr(54, 5) == "FAT16" || s.substr(54, 5) == "FAT12")
        return "vfat";
    return std::nullopt;
}

// Tries out in `folder` what its file system keeps, over what its type told.
void ProbeFolder(const std::string& folder, FsTraits& t) {
    // The copy the run holds (or the folder itself, never through a symlink, when none is held).
    const posix::UniqueFd dir(
        posix::OpenAt(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return;
    const Probe file(dir.get(), MakeTempName("probe"));
    const posix::UniqueFd fd(
        ::openat(dir.get(), file.name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd) return;  // a read-only copy: the type's answer stands
    t.keepsModes = ModeSticks(fd.get(), 0640) && ModeSticks(fd.get(), 0604);
    struct stat st {};
    if (::geteuid() == 0) {
        t.keepsOwners = ::fchown(fd.get(), 1, 1) == 0 && ::fstat(fd.get(), &st) == 0 &&
                        st.st_uid == 1 && st.st_gid == 1;
    } else {
        t.keepsOwners = t.keepsModes;  // an ordinary user gives files to nobody else anyway
    }
    // The probe's name is new: its upper-case spelling exists only as the same entry. (FUSE
    // drivers may give one entry a number per spelling: the numbers cannot tell.)
    struct stat upper {};
    t.foldsCase =
        ::fstatat(dir.get(), Upper(file.name()).c_str(), &upper, AT_SYMLINK_NOFOLLOW) == 0;
    // A file system that refuses a colon follows the Windows rules for names.
    const Probe colon(dir.get(), MakeTempName("probe") + ":");
    const posix::UniqueFd made(
        ::openat(dir.get(), colon.name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    t.windowsNames = !made;
    // A symlink is kept with its own time. Some drivers (sshfs) set the time of what a link
    // points at instead, which would change a file of the copy the link names: there a link
    // to nowhere fails, and the file system counts as one that holds no symlinks.
    const Probe link(dir.get(), MakeTempName("probe"));
    const std::string nowhere = "/" + MakeTempName("probe") + "/none";
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    t.keepsSymlinks = ::symlinkat(nowhere.c_str(), dir.get(), link.name()) == 0 &&
                      ::utimensat(dir.get(), link.name(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

FsTraits TraitsOfType(std::string_view fsType) {
    FsTraits t;
    t.name = std::string(fsType);
    const auto either = [&](std::initializer_list<std::string_view> names) {
        for (const std::string_view n : names)
            if (fsType == n) return true;
        return false;
    };
    const bool fat = either({"vfat", "msdos", "fuse.fusefat"});
    const bool exfat = either({"exfat", "fuse.exfat"});
    const bool smb = either({"cifs", "smb3", "fuse.smbnetfs"});
    if (fat || exfat || smb || either({"ntfs", "ntfs3", "fuseblk", "fuse.ntfs-3g"})) {
        t.keepsModes = t.keepsOwners = false;
        t.keepsSymlinks = !fat && !exfat;
    }
    t.foldsCase = t.windowsNames = fat || exfat || smb;
    if (fat) t.maxFileSize = 4294967295;  // 4 GiB - 1
    return t;
}

FsTraits LinuxFileSystem::Traits(const std::string& folder, bool mayWrite) {
    const auto mount = MountOfPath(folder, ReadMounts());
    std::string type = mount ? mount->fsType : std::string();
    if (type == "fuseblk") type = BlockFsType(mount->source).value_or(type);
    FsTraits t = TraitsOfType(type);
    if (mayWrite) ProbeFolder(folder, t);
    return t;
}

namespace posix {

bool ModesNotKept(int fd, int err) {
    if (err == ENOSYS || err == EOPNOTSUPP) return true;
    struct statfs fs {};
    if (err != EPERM || ::fstatfs(fd, &fs) != 0) return false;
    constexpr std::array<std::uint32_t, 7> kModeless = {
        0x4d44,      // FAT (the kernel's vfat and msdos)
        0x2011BAB0,  // exFAT
        0x5346544e,  // NTFS (ntfs3)
        kFuseMagic,
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
    };
    const auto type = static_cast<std::uint32_t>(fs.f_type);
    for (const std::uint32_t m : kModeless)
        if (type == m) return true;
    return false;
}

bool ModesNotKeptAt(const AtPath& path, int err) {
    const UniqueFd fd(::openat(path.dir(), path.name(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return fd && ModesNotKept(fd.get(), err);
}

bool OnFuse(int fd) {
    // Asked for every file copied: the answer for the last device is kept.
    // The device comes from what the kernel holds (no round trip to a FUSE driver).
    thread_local dev_t lastDev = 0;
    thread_local bool lastFuse = false;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &sx) != 0) return false;
    const dev_t dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (dev != lastDev) {
        struct statfs fs {};
        lastFuse = ::fstatfs(fd, &fs) == 0 && static_cast<std::uint32_t>(fs.f_type) == kFuseMagic;
        lastDev = dev;
    }
    return lastFuse;
}

int SetTimes(const std::string& path, const timespec times[2]) {
    const AtPath at(path);
    const int rc =
        RetryBusy([&] { return ::utimensat(at.dir(), at.name(), times, AT_SYMLINK_NOFOLLOW); });
    return rc == 0 ? 0 : at.Errno();
}

}  // namespace posix
}  // namespace zd

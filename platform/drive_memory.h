// The drive each destination copy was mirrored to, kept in a small state file of the program
// (not in the data file), and the system's mount table (fstab), so that a run never writes
// into the folder beneath the mount point of a drive that is not there.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/drive_guard.h"
#include "platform/mounts.h"

namespace zd {

// A file system as the mount table names it: its type and the UUID of its device when the
// system lists one (/dev/disk/by-uuid), else its source ("/dev/sdb1", "server:/export").
struct DriveId {
    std::string fsType;
    std::string source;

    bool operator==(const DriveId&) const = default;
};

// The mount that holds `path`, or its nearest existing parent, with symlinks resolved; nothing
// when no mount covers it.
std::optional<MountEntry> MountOfPath(const std::string& path,
                                      const std::vector<MountEntry>& mounts);
DriveId DriveOfMount(const MountEntry& mount);

// The mount points that an fstab-format file names (swap and "none" left out), in its order.
std::vector<std::string> FstabMountPoints(const std::string& file);

// $XDG_STATE_HOME/ZelvoDumaris/drives
std::string DefaultDriveMemoryFile();

class DriveMemory final : public DriveGuard {
  public:
    explicit DriveMemory(std::string stateFile, std::string fstab = "/etc/fstab",
                         std::string mountInfo = "/proc/self/mountinfo");

    DriveVerdict Check(const std::string& copy, std::string& where) override;
    void Remember(const std::string& copy) override;
    void Forget(const std::string& copy) override;

    // Every copy's drive counts as first seen (zelvo-sync --new-drive): the next complete run
    // remembers the drive it finds. A mount point that is not mounted still refuses.
    bool acceptNewDrives = false;

  private:
    using Table = std::map<std::string, DriveId>;
    // The fstab mount point below which `copy` lies while nothing is mounted there, else empty.
    std::string UnmountedParent(const std::string& copy) const;
    Table Load() const;
    // Reads, changes and writes the state file under its lock (other threads and processes).
    template <typename Change>
    void Update(Change change);

    std::string stateFile_, fstab_, mountInfo_;
};

}  // namespace zd

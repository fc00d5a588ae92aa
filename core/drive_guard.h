// Which drive a destination copy may be written to. A copy remembers the file system it was
// mirrored to; a run whose copy would now land elsewhere (most often: the drive is not plugged
// in, and the folder would be made on the system disk beneath its mount point) is refused
// until the user accepts the new drive. platform/drive_memory.h has the real one; without one
// (App::drives null) every drive is accepted.
#pragma once

#include <string>

namespace zd {

enum class DriveVerdict {
    Known,       // the copy lives on the file system it was mirrored to last time
    FirstSeen,   // nothing is remembered for this copy yet
    Other,       // the copy would land on another file system than last time
    NotMounted,  // the copy lies below a mount point of the system's table that is not mounted
};

class DriveGuard {
  public:
    virtual ~DriveGuard() = default;

    // Where a run into `copy` (an absolute path; it need not exist) would write, judged
    // against what is remembered. `where` receives the mount point concerned.
    virtual DriveVerdict Check(const std::string& copy, std::string& where) = 0;
    // The copy has had a complete run: its file system is the one to expect from now on.
    virtual void Remember(const std::string& copy) = 0;
    // The user accepts the copy's present file system: the next Check says FirstSeen.
    virtual void Forget(const std::string& copy) = 0;

    // Whether a run the user started asks to accept a new drive (the window); zelvo-sync
    // takes --new-drive instead, so that no unattended "yes" ever accepts one.
    bool askForNewDrive = false;
};

}  // namespace zd

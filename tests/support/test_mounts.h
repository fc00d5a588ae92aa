// Drives made for a test: a tmpfs, a loop image formatted and mounted through the driver a
// user's USB stick would get (the kernel's ext4, or the FUSE drivers Debian ships for exFAT,
// FAT32 and NTFS), and FUSE mounts standing for network shares (bindfs, and sshfs talking SFTP
// through two pipes to a local sftp-server, no ssh server needed). Each is unmounted when its
// object goes. Where the machine cannot make one (not root, no /dev/fuse, no loop
// device, a driver not installed), Make gives null and the reason, for a GTEST_SKIP.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace zd::test {

enum class DriveKind { Tmpfs, Ext4, Exfat, Fat32, Ntfs, Bindfs, Sshfs };

const char* DriveKindName(DriveKind kind);

class TestMount {
  public:
    // Mounts a new drive of that kind at `at` (an existing empty folder). An image lives in
    // `scratch` (a folder on a disk); bindfs and sshfs show `scratch` itself at `at`.
    static std::unique_ptr<TestMount> Make(DriveKind kind, const std::string& at,
                                           const std::string& scratch, std::string& why);
    ~TestMount();
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    // Unmounts now (the folder beneath shows again); true when it worked.
    bool Unmount();
    const std::string& at() const { return at_; }
    // The bindfs server showing this drive, found by its command line; 0 when none does. A
    // test stops it to have a mount that never answers.
    pid_t BindfsServer() const;

  private:
    TestMount(std::string at, std::string loop) : at_(std::move(at)), loop_(std::move(loop)) {}
    // sshfs in the foreground, joined to an sftp-server: both are children of the test.
    static std::unique_ptr<TestMount> MakeSshfs(const std::string& at, const std::string& scratch,
                                                std::string& why);

    std::string at_;
    std::string loop_;  // the loop device of an image, detached at the end
    bool mounted_ = true;
    std::vector<pid_t> children_;  // ended and waited for at the end
};

// Runs a program (no shell) with its output discarded, or handed back in `out`; its exit
// status, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

}  // namespace zd::test

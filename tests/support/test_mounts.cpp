/*
 * Builds a drive of the wanted kind from system programs and hands it out as an object whose
 * destructor takes it apart. Make first asks what the machine lacks, then goes one of four ways: a
 * direct tmpfs mount, a bindfs call, a pair of piped sshfs processes, or an image that is
 * formatted, tied to a loop device and mounted. For images and sshfs the object exists before the
 * mount is known to work, so an early return undoes what was already set up.
 */
#include "tests/support/test_mounts.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

extern char** environ;

namespace zd::test {
namespace {

constexpr off_t kImageBytes = 64 << 20;  // FAT32 wants at least 33 MiB
constexpr const char* kSftpServer = "/usr/lib/openssh/sftp-server";

struct Recipe {
    std::vector<std::string> mkfs;   // followed by the image
    std::vector<std::string> mount;  // followed by the device and the mount point
};

// Only kinds that live in an image have a recipe; the others give empty lists, which must not be
// indexed.
Recipe RecipeFor(DriveKind kind) {
    switch (kind) {
        case DriveKind::Ext4:
            return {{"mkfs.ext4", "-q", "-F"}, {"mount"}};
        case DriveKind::Exfat:
            return {{"mkfs.exfat"}, {"mount.exfat-fuse"}};
        case DriveKind::Fat32:
            return {{"mkfs.vfat", "-F", "32"}, {"fusefat", "-o", "rw+"}};
        case DriveKind::Ntfs:
            return {{"mkfs.ntfs", "-F", "-f", "-q"}, {"ntfs-3g"}};
        case DriveKind::Tmpfs:
        case DriveKind::Bindfs:
        case DriveKind::Sshfs:
            break;
    }
    return {};
}

// The programs that make a drive of that kind.
std::vector<std::string> ProgramsFor(DriveKind kind) {
    // These two have no recipe, so they are answered before mkfs[0] and mount[0] are read. Tmpfs
    // has none either, but Missing returns for it before coming here.
    if (kind == DriveKind::Bindfs) return {"bindfs"};
    if (kind == DriveKind::Sshfs) return {"sshfs"};
    const Recipe r = RecipeFor(kind);
    return {r.mkfs[0], r.mount[0]};
}

bool Installed(const std::string& program) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (::access((dir + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Why the machine cannot make a drive of that kind; empty when it can.
std::string Missing(DriveKind kind) {
    if (::geteuid() != 0) return "mounting needs root";
    if (kind == DriveKind::Tmpfs) return {};
    if (kind != DriveKind::Ext4 && ::access("/dev/fuse", R_OK | W_OK) != 0)
        return "no /dev/fuse on this machine";
    const bool image = kind != DriveKind::Bindfs && kind != DriveKind::Sshfs;
    if (image && ::access("/dev/loop-control", R_OK | W_OK) != 0)
        return "no loop devices on this machine";
    for (const std::string& program : ProgramsFor(kind))
        if (!Installed(program)) return program + " is not installed (scripts/deps.sh test)";
    if (kind == DriveKind::Sshfs && ::access(kSftpServer, X_OK) != 0)
        return std::string(kSftpServer) + " is not installed (scripts/deps.sh test)";
    return {};
}

// Starts a program (no shell) reading `in` and writing `out`, its errors discarded; its pid, or
// -1.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out) {
    // dup2 clears close-on-exec on the copies, so the program keeps its standard streams while the
    // pipe ends the caller opened with O_CLOEXEC close in it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

}  // namespace

const char* DriveKindName(DriveKind kind) {
    switch (kind) {
        case DriveKind::Tmpfs:
            return "tmpfs";
        case DriveKind::Ext4:
            return "ext4";
        case DriveKind::Exfat:
            return "exfat";
        case DriveKind::Fat32:
            return "fat32";
        case DriveKind::Ntfs:
            return "ntfs";
        case DriveKind::Bindfs:
            return "bindfs";
        case DriveKind::Sshfs:
            return "sshfs";
    }
    return "?";
}

// Reads the program's output to its end before waiting for it, so a program that prints more than
// the pipe holds cannot block for good. A program killed by a signal gives -1, the same as one
// that never started.
int RunProgram(const std::vector<std::string>& argv, std::string* out) {
    int pipeFds[2] = {-1, -1};
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The drivers run in UTC: fusefat reads back a time in another zone shifted by its offset
    // from UTC (its own fault, which the engine cannot mend).
    std::vector<char*> env;
    static char utc[] = "TZ=UTC";
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 3) != "TZ=") env.push_back(*e);
    env.push_back(utc);
    env.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only the first line is handed back, without its newline: a device name printed as /dev/loop0
    // and a newline becomes /dev/loop0. With no newline, find gives npos and the whole text stays.
    if (out) *out = text.substr(0, text.find('\n'));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<TestMount> TestMount::Make(DriveKind kind, const std::string& at,
                                           const std::string& scratch, std::string& why) {
    why = Missing(kind);
    if (!why.empty()) return nullptr;
    if (kind == DriveKind::Tmpfs) {
        if (::mount("zd-test", at.c_str(), "tmpfs", 0, "size=16m") == 0)
            return std::unique_ptr<TestMount>(new TestMount(at, {}));
        why = "tmpfs cannot be mounted here";
        return nullptr;
    }
    if (kind == DriveKind::Sshfs) return MakeSshfs(at, scratch, why);
    if (kind == DriveKind::Bindfs) {
        if (RunProgram({"bindfs", scratch, at}) == 0)
            return std::unique_ptr<TestMount>(new TestMount(at, {}));
        why = "bindfs failed";
        return nullptr;
    }
    const std::string image = scratch + "/" + DriveKindName(kind) + ".img";
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, kImageBytes) == 0;
    if (fd >= 0) ::close(fd);
    Recipe r = RecipeFor(kind);
    r.mkfs.push_back(image);
    std::string loop;
    // Each step needs the one before, and || stops at the first that fails: size the file, format
    // it, then attach it to a free loop device, whose name losetup prints.
    if (!sized || RunProgram(r.mkfs) != 0 ||
        RunProgram({"losetup", "-f", "--show", image}, &loop) != 0 || loop.empty()) {
        why = std::string("could not make a ") + DriveKindName(kind) + " image on a loop device";
        return nullptr;
    }
    // From here the object owns the loop device, so a failed mount below still detaches it through
    // the destructor.
    auto made = std::unique_ptr<TestMount>(new TestMount(at, loop));
    r.mount.insert(r.mount.end(), {loop, at});
    if (RunProgram(r.mount) != 0) {
        made->mounted_ = false;
        why = r.mount[0] + " could not mount the image";
        return nullptr;
    }
    return made;
}

std::unique_ptr<TestMount> TestMount::MakeSshfs(const std::string& at, const std::string& scratch,
                                                std::string& why) {
    // sshfs -o passive speaks SFTP on its standard input and output: the server's output is
    // its input and the other way round.
    int toServer[2], toSshfs[2];
    if (::pipe2(toServer, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(toSshfs, O_CLOEXEC) != 0) {
        ::close(toServer[0]);
        ::close(toServer[1]);
        return nullptr;
    }
    // mounted_ is set to false so that an early return ends the children without unmounting; it
    // turns true once the mount is seen.
    auto made = std::unique_ptr<TestMount>(new TestMount(at, {}));
    made->mounted_ = false;
    const pid_t server = Spawn({kSftpServer}, toServer[0], toSshfs[1]);
    const pid_t sshfs = Spawn({"sshfs", "-f", "-o", "passive", "localhost:" + scratch, at},
                              toSshfs[0], toServer[1]);
    // The parent drops its copies of the pipe ends: if it kept them, neither child would see its
    // input close when the other ends.
    for (const int fd : {toServer[0], toServer[1], toSshfs[0], toSshfs[1]})
        ::close(fd);
    // sshfs goes in last, which the pop_back below relies on. A failed spawn gives -1 and is left
    // out, because kill with -1 would signal every process it may.
    for (const pid_t pid : {server, sshfs})
        if (pid > 0) made->children_.push_back(pid);
    if (server <= 0 || sshfs <= 0) {
        why = "sshfs or the sftp-server could not be started";
        return nullptr;
    }
    // Mounted once the folder is another device than its parent (some seconds at most).
    for (int waited = 0; waited < 500; ++waited) {
        struct stat mount {
        }, parent{};
        // In a mounted folder, .. leads to the folder above the mount point, so the two device
        // numbers differ once sshfs serves it. 500 rounds of 10 ms make about 5 seconds.
        if (::stat(at.c_str(), &mount) == 0 && ::stat((at + "/..").c_str(), &parent) == 0 &&
            mount.st_dev != parent.st_dev) {
            made->mounted_ = true;
            return made;
        }
        // WNOHANG returns 0 at once while sshfs runs. Once it has ended and been reaped, its pid
        // may go to another process, so it must leave the list the destructor signals.
        if (::waitpid(sshfs, nullptr, WNOHANG) == sshfs) {
            made->children_.pop_back();  // reaped
            break;
        }
        ::usleep(10000);
    }
    why = "sshfs could not mount the sftp-server's folder";
    return nullptr;
}

// Tries a plain unmount and, only if that fails, a lazy one; mounted_ stays true when both fail.
// Calling it again after success does nothing and gives true, so a test may unmount early and
// leave the rest to the destructor.
bool TestMount::Unmount() {
    if (!mounted_) return true;
    // FUSE drivers answer a while after the kernel let the mount go: a lazy unmount never
    // waits for them.
    mounted_ = ::umount2(at_.c_str(), 0) != 0 && ::umount2(at_.c_str(), MNT_DETACH) != 0;
    return !mounted_;
}

pid_t TestMount::BindfsServer() const {
    for (const auto& proc : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(proc.path() / "cmdline");
        // cmdline separates the arguments with NUL bytes, which getline keeps, so the searches can
        // look beyond the first argument. Where it cannot be opened, line stays empty and matches
        // nothing.
        std::string line;
        std::getline(in, line, '\n');
        if (line.find("bindfs") != std::string::npos && line.find(at_) != std::string::npos)
            return static_cast<pid_t>(std::atoi(proc.path().filename().c_str()));
    }
    return 0;
}

// The unmount comes first because a loop device still in use by a mount is not free to be
// detached.
TestMount::~TestMount() {
    Unmount();
    if (!loop_.empty()) RunProgram({"losetup", "-d", loop_});
    // sshfs ends with its mount and the server when its input closes; a TERM makes sure.
    for (const pid_t pid : children_) {
        ::kill(pid, SIGTERM);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace zd::test

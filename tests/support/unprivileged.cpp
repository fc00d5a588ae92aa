/*
 * Forks children that give up root before they run a test's function, and reports back through a
 * pipe. RunAsNobody collects the function's text until the child ends; BackgroundAsNobody learns
 * from one byte whether root was given up, then leaves the child looping until it is killed.
 * GiveToNobody prepares a tree for such a child.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zd::test {

namespace {

bool DropRoot() {
    if (::geteuid() != 0) return true;
    // The groups go first: once the user id has changed, the process may no longer change them.
    // Setting the real, effective and saved ids leaves no way back to root.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

void WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

ChildResult RunAsNobody(const std::function<std::string()>& fn) {
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.why = std::strerror(errno);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // 77 is kept for this failure: the parent turns it into ran = false, so fn must not end
        // the process with it.
        if (!DropRoot()) _exit(77);
        WriteAll(fds[1], fn());
        _exit(0);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    result.ran = result.status != 77;
    if (!result.ran) result.why = "cannot become an unprivileged user (setresuid failed)";
    return result;
}

BackgroundAsNobody::BackgroundAsNobody(const std::function<void()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const char dropped = DropRoot() ? 1 : 0;
        // The constructor blocks on this byte, so the child has settled its user before the test
        // goes on.
        WriteAll(fds[1], std::string(1, dropped));
        ::close(fds[1]);
        for (;;)
            fn();
    }
    ::close(fds[1]);
    char dropped = 0;
    if (pid_ > 0 && ::read(fds[0], &dropped, 1) == 1) unprivileged_ = dropped == 1;
    ::close(fds[0]);
}

BackgroundAsNobody::~BackgroundAsNobody() {
    // After a failed pipe or fork pid_ is -1, and kill with -1 would signal every process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void GiveToNobody(const std::string& path) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) return;
    std::error_code ec;
    ::lchown(path.c_str(), kNobody, kNobody);
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), kNobody, kNobody);
    // Adds only the search bit for others, 0700 becoming 0701, and stops before the root folder,
    // where has_relative_path is false.
    for (fs::path p = fs::path(path).parent_path(); p.has_relative_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0)
            ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
}

}  // namespace zd::test

/*
 * Settles which process runs the schedule of a data file, by flock on two files whose names carry
 * a hash of that file's path. The schedule file is opened at the first take and stays open through
 * Release, so that the latest pass stored in it can still be read and the lock taken again. That
 * moment is written only while the lock is held. The kernel drops a lock with the last descriptor
 * sharing it, so a lock file left on disk does not mean that anyone holds it.
 */
#include "platform/scheduler_lock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/history_journal.h"

namespace zd {

namespace {

// A name for the data file that fits in a file name: FNV-1a of its absolute path.
std::string FileId(const std::string& dataFile) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(dataFile, ec).lexically_normal().string();
    // The folder's real path, so that a link to it names the same schedule.
    const std::filesystem::path p(path);
    // Only the folder is resolved, as canonical needs a path that exists: a data file not yet
    // written still gets a name.
    const auto real = std::filesystem::canonical(p.parent_path(), ec);
    if (!ec) path = (real / p.filename()).string();
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : path) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

int OpenLock(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

std::string RuntimeFolder() {
    const char* x = std::getenv("XDG_RUNTIME_DIR");
    if (!x || x[0] != '/') return StateFolder();
    const std::string folder = std::string(x) + "/ZelvoDumaris";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

SchedulerLock::SchedulerLock(const std::string& dataFile, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string id = FileId(dataFile);
    schedulePath_ = folder + "/schedule-" + id + ".lock";
    servicePath_ = folder + "/service-" + id + ".lock";
}

bool SchedulerLock::Open() {
    if (!schedule_) schedule_ = posix::UniqueFd(OpenLock(schedulePath_));
    return static_cast<bool>(schedule_);
}

bool SchedulerLock::TryTake() {
    if (!held_ && Open()) held_ = ::flock(schedule_.get(), LOCK_EX | LOCK_NB) == 0;
    return held_;
}

bool SchedulerLock::Take() {
    if (held_) return true;
    if (!Open()) return false;
    // A signal may interrupt the wait, which then starts again; other errors end it.
    while (::flock(schedule_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    held_ = true;
    return true;
}

void SchedulerLock::Release() {
    if (!held_) return;
    ::flock(schedule_.get(), LOCK_UN);
    held_ = false;
}

std::optional<TDateTime> SchedulerLock::LastPass() const {
    char buf[64] = {};
    if (!schedule_) return std::nullopt;
    const ssize_t n = ::pread(schedule_.get(), buf, sizeof buf - 1, 0);
    // A lock file just created is empty, so nothing is read and there is no moment.
    if (n <= 0) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    if (ec != std::errc{}) return std::nullopt;
    return v;
}

void SchedulerLock::SetLastPass(TDateTime moment) {
    if (!held_) return;
    // 45000.5 becomes "000045000.5000000000" and a line break, 21 bytes.
    char buf[32];
    // Fixed width, so that a shorter text never leaves the end of a longer one behind.
    const int n = std::snprintf(buf, sizeof buf, "%020.10f\n", moment);
    [[maybe_unused]] const ssize_t w =
        ::pwrite(schedule_.get(), buf, static_cast<std::size_t>(n), 0);
}

void SchedulerLock::Forget() {
    schedule_.Reset();
    service_.Reset();
    held_ = false;
}

bool SchedulerLock::TakeService() {
    service_ = posix::UniqueFd(OpenLock(servicePath_));
    return service_ && ::flock(service_.get(), LOCK_EX | LOCK_NB) == 0;
}

bool SchedulerLock::ServiceRunning() const {
    if (service_) return true;  // this process is the service
    const posix::UniqueFd fd(OpenLock(servicePath_));
    if (!fd) return false;
    // The probe asks for a shared lock, so two processes probing at once do not take each other
    // for the service.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;  // closing the fd unlocks it
    return errno == EWOULDBLOCK;
}

}  // namespace zd

/*
 * Appends finished synchronisations to a journal shared by several processes, and reads it back
 * whole or as it grows. Writers take the lock file exclusively and readers take it shared, so that
 * a rotation does not fall in the middle of a read. The lock is a file of its own because rotation
 * renames the journal, and a lock on the journal would go along with the renamed file. Both ways
 * of reading cut the text with Lines and let Take turn each line into an entry or a warning. A
 * follower refers to its journal object, which must outlive it.
 */
#include "platform/history_journal.h"

#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace zd {

namespace {

// Splits text into complete lines; what follows the last line break stays in rest.
template <typename Line>
void Lines(std::string_view text, std::string& rest, Line line) {
    // For "a\nb\nc" this passes on "a" and "b" and leaves "c" in rest; text that ends in a line
    // break leaves rest empty.
    std::size_t start = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos;
         nl = text.find('\n', start)) {
        line(text.substr(start, nl - start));
        start = nl + 1;
    }
    rest.assign(text.substr(start));
}

void Take(ChtenieZhurnala& out, const std::string& file, std::string_view line) {
    if (line.empty()) return;
    if (auto z = RazobratStroku(line)) {
        out.entries.push_back(std::move(*z));
    } else {
        out.warnings.push_back(file + ": a damaged line of the history journal was skipped");
    }
}

// Reads from the descriptor's own offset, so a second call on the same descriptor returns only
// what was appended since.
std::string ReadFrom(int fd) {
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return text;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// One write may take only part of the bytes, so the loop goes on with what is left.
bool WriteAll(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string StateFolder() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && x[0] == '/')
        return std::string(x) + "/ZelvoDumaris";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/ZelvoDumaris";
}

HistoryJournal::HistoryJournal(std::string folder)
    : folder_(std::move(folder)),
      path_(folder_ + "/history.jsonl"),
      oldPath_(folder_ + "/history.1.jsonl"),
      lockPath_(folder_ + "/history.lock") {}

posix::UniqueFd HistoryJournal::Lock(int how) const {
    posix::UniqueFd fd(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) return fd;
    while (::flock(fd.get(), how) != 0) {
        if (errno != EINTR) return {};
    }
    return fd;
}

bool HistoryJournal::Append(const AListZadany& entry) const {
    const std::string line = StrokaZhurnala(entry, static_cast<long>(::getpid())) + "\n";
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const posix::UniqueFd lock = Lock(LOCK_EX);
    if (!lock) return false;
    // The size is looked at before the write, so the last entry may carry a file past the limit:
    // at 1048575 bytes it still grows, at 1048576 it is renamed first.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_size >= kZhurnalMaxBytes)
        ::rename(path_.c_str(), oldPath_.c_str());
    // Opened after the rename, so that O_CREAT starts the new file; O_RDWR because the last byte
    // is read back below.
    const posix::UniqueFd fd(::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) return false;
    // A line cut off by a writer that died keeps to itself instead of swallowing this one.
    char last = '\n';
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
        if (::pread(fd.get(), &last, 1, st.st_size - 1) != 1) last = '\n';
    }
    return WriteAll(fd.get(), last == '\n' ? line : "\n" + line);
}

ChtenieZhurnala HistoryJournal::ReadAll() const {
    ChtenieZhurnala out;
    // Held over both files: a rotation between the two reads would move entries into the file
    // already read, and they would be missed.
    const posix::UniqueFd lock = Lock(LOCK_SH);
    for (const std::string* file : {&oldPath_, &path_}) {
        const posix::UniqueFd fd(::open(file->c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) continue;
        std::string rest;
        Lines(ReadFrom(fd.get()), rest, [&](std::string_view l) { Take(out, *file, l); });
        // A last line without its line break is still tried as an entry, since nothing is kept
        // here for a later read.
        Take(out, *file, rest);
    }
    return out;
}

JournalFollower::JournalFollower(const HistoryJournal& journal)
    : journal_(journal), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    std::error_code ec;
    std::filesystem::create_directories(journal_.folder_, ec);
    // The lock file exists before the watch starts: only the journal's changes wake it then.
    const posix::UniqueFd lock = journal_.Lock(LOCK_SH);
    if (inotify_) {
        ::inotify_add_watch(inotify_.get(), journal_.folder_.c_str(),
                            IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    }
    Reopen(true);
}

void JournalFollower::Reopen(bool atEnd) {
    // With no journal yet, file_ stays empty, and the first ReadNew after one appears reads it
    // from its start.
    file_ = posix::UniqueFd(::open(journal_.path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file_ && atEnd) ::lseek(file_.get(), 0, SEEK_END);
    partial_.clear();
}

ChtenieZhurnala JournalFollower::ReadNew() {
    char events[4096];
    // Events are emptied before the journal is read: a write that comes later leaves a fresh event
    // and wakes the poll again.
    while (inotify_ && ::read(inotify_.get(), events, sizeof events) > 0) {
    }
    ChtenieZhurnala out;
    const posix::UniqueFd lock = journal_.Lock(LOCK_SH);
    const auto readOn = [&] {
        if (!file_) return;
        std::string rest;
        // The kept beginning goes in front of the new bytes, so a line that arrived in two parts
        // reaches Take whole.
        Lines(partial_ + ReadFrom(file_.get()), rest,
              [&](std::string_view l) { Take(out, journal_.path_, l); });
        partial_ = std::move(rest);
    };
    readOn();
    // After a rotation the open file is history.1.jsonl, read to its end above.
    struct stat open {
    }, named{};
    // The descriptor stays with the old file through a rename, so device and inode tell whether
    // the path now names another one.
    const bool rotated = !file_ || ::fstat(file_.get(), &open) != 0 ||
                         ::stat(journal_.path_.c_str(), &named) != 0 ||
                         open.st_ino != named.st_ino || open.st_dev != named.st_dev;
    if (rotated) {
        Reopen(false);
        readOn();
    }
    return out;
}

}  // namespace zd

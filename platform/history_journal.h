// The history journal: every finished synchronisation, wherever it ran (the desktop program,
// the scheduler service, zelvo-sync --run), as one JSON line in
// $XDG_STATE_HOME/ZelvoDumaris/history.jsonl. Writers append under a lock (history.lock), so
// lines of two processes never interleave. When the file passes kZhurnalMaxBytes it becomes
// history.1.jsonl (replacing the previous one) and a new file starts: the journal keeps between
// one and two files' worth of the latest entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/journal_line.h"
#include "platform/posix_util.h"

namespace zd {

inline constexpr std::int64_t kZhurnalMaxBytes = 1 << 20;

// $XDG_STATE_HOME/ZelvoDumaris (~/.local/state/ZelvoDumaris when it is not set or relative).
std::string StateFolder();

// What a read found: the entries in the order written, and a warning per line that was not
// an entry (damaged or cut off), which the entries leave out.
struct ChtenieZhurnala {
    std::vector<ZapisZhurnala> entries;
    std::vector<std::string> warnings;
};

class HistoryJournal {
  public:
    explicit HistoryJournal(std::string folder);

    const std::string& Path() const { return path_; }
    // Appends the entry as this process's; false when it could not be written (errno kept).
    bool Append(const AListZadany& entry) const;
    // Both files, older first. A missing journal is empty.
    ChtenieZhurnala ReadAll() const;

  private:
    friend class JournalFollower;
    posix::UniqueFd Lock(int how) const;

    std::string folder_;
    std::string path_;
    std::string oldPath_;
    std::string lockPath_;
};

// Reads what is appended to a journal after it was opened, across rotations. Its Fd() becomes
// readable (poll) when the journal's folder changes; ReadNew() then returns the new entries.
// A line still being written stays for the next read.
class JournalFollower {
  public:
    // Starts at the journal's present end.
    explicit JournalFollower(const HistoryJournal& journal);

    int Fd() const { return inotify_.get(); }
    ChtenieZhurnala ReadNew();

  private:
    void Reopen(bool atEnd);

    const HistoryJournal& journal_;
    posix::UniqueFd inotify_;
    posix::UniqueFd file_;
    std::string partial_;
};

}  // namespace zd

// Tells when a data file was saved again. Every save writes a new file and renames it over
// the old one (or writes it whole), so the watch is on the file's folder (inotify): it goes on
// across saves, and a file that is not there yet is seen when it comes.
#pragma once

#include <string>

#include "platform/posix_util.h"

namespace zd {

class DataFileWatch {
  public:
    explicit DataFileWatch(const std::string& dataFile);

    // False when no inotify descriptor could be had (errno kept).
    explicit operator bool() const { return static_cast<bool>(fd_); }
    // Readable (poll) when something happened in the folder.
    int Fd() const { return fd_.get(); }
    // Reads what happened; true when the data file was saved.
    bool Saved();

  private:
    std::string name_;
    posix::UniqueFd fd_;
};

}  // namespace zd

/*
 * Reads a whole file into memory, checking the opened file first and then taking blocks of 64 KB
 * until the end, an error or the size bound.
 */
#include "core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zd {

namespace {

SmallFile Failed(SmallFile::Fail fail, int error = 0) {
    SmallFile f;
    f.fail = fail;
    f.error = error;
    return f;
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failed(SmallFile::Fail::System, errno);
    SmallFile out;
    struct stat st {};
    // Asks the descriptor and not the path, so the file checked is the one read.
    if (::fstat(fd, &st) != 0) {
        out = Failed(SmallFile::Fail::System, errno);
    } else if (!S_ISREG(st.st_mode)) {
        out = Failed(SmallFile::Fail::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : 0);
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxSmallFile) {
        out = Failed(SmallFile::Fail::TooBig);
    }
    // A file that grew past the bound since fstat is caught while it is read.
    char buf[65536];
    // A failure above skips the loop but still reaches the close.
    while (out.ok()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out = Failed(SmallFile::Fail::System, errno);
        } else if (out.bytes.size() + static_cast<std::size_t>(n) > kMaxSmallFile) {
            // Replacing out also drops the bytes gathered so far, so a failed result carries none.
            out = Failed(SmallFile::Fail::TooBig);
        } else {
            out.bytes.insert(out.bytes.end(), buf, buf + n);
        }
    }
    ::close(fd);
    return out;
}

}  // namespace zd

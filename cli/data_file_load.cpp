#include "cli/data_file_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/image_io.h"

namespace zd::cli {

namespace {

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    int err = fd < 0 ? errno : 0;
    if (!err && ::fstat(fd, &st) != 0) err = errno;
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    char buf[65536];
    while (!err) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) bytes.insert(bytes.end(), buf, buf + n);
    }
    if (fd >= 0) ::close(fd);
    if (err) error = std::strerror(err);
    return err == 0;
}

}  // namespace

bool LoadDataFile(App& app, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> stream, image;
    if (!ReadBytes(path, stream, error)) return false;
    if (DecodeDataFile(stream, image) != DecodeResult::Ok) {
        error = "not a data file, or damaged";
        return false;
    }
    if (ImageReader(image).Version() != kDataVersion) {
        error = std::string("not a data file of version ") + kDataVersion;
        return false;
    }
    if (!ReadImage(app, image)) {
        error = "damaged (too short)";
        return false;
    }
    return true;
}

}  // namespace zd::cli

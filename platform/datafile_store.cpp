#include "platform/datafile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/formatting.h"
#include "core/notifications.h"
#include "core/small_file.h"
#include "platform/posix_util.h"
#include "platform/temp_names.h"

namespace zd {

namespace {

constexpr int kTempAttempts = 8;

// A new temporary file beside path, named as the platform names its temporaries; tmp receives
// its path. -1 with errno when none could be made.
int CreateTempBeside(const std::string& path, std::string& tmp) {
    const std::string folder = path.substr(0, path.size() - posix::LastComponent(path).size());
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        tmp = folder + MakeTempName(posix::LastComponent(path));
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes bytes to a new file next to path, flushes it to disk and renames it over path.
// Returns 0 or the errno of the step that failed; the old file stays on failure.
int ReplaceFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::string tmp;
    posix::UniqueFd fd(CreateTempBeside(path, tmp));
    if (!fd) return errno;
    int err = 0;
    for (std::size_t done = 0; done < data.size() && err == 0;) {
        const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::fchmod(fd.get(), 0644) != 0) err = errno;
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (const int closeErr = fd.Close(); err == 0) err = closeErr;
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

}  // namespace

std::string DataFilePath(const App& app) {
    if (!app.DataFile.empty()) return app.DataFile;
    return DobavSlash(app.ProgDir) + kDataFileName;
}

bool SohranitDannye(App& app) {
    const std::vector<std::uint8_t> stream = EncodeDataFile(app);
    if (!stream.empty()) {
        const int err = ReplaceFile(DataFilePath(app), stream);
        if (err != 0) {
            OknoPredupr(app, DataFilePath(app) + ": " + std::strerror(err), false, 1);
            return false;
        }
    }
    app.run.DannyeIzmeneny = false;
    return true;
}

void ZagruzitDannye(App& app) {
    RemoveTempsOf(DataFilePath(app));
    const SmallFile file = ReadSmallFile(DataFilePath(app));
    if (file.fail == SmallFile::Fail::TooBig) {
        OknoPredupr(app, std::string(kDataFileUnreadable) + "  " + app.strtab(kMsgDataFileTooBig),
                    true, 1);
    }
    if (file.ok()) ZagruzitIzBaitov(app, file.bytes);
}

}  // namespace zd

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
#include "core/settings_file.h"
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

// Writes the settings file of the data file at path (or removes it when nothing in it differs
// from the defaults). A file of a newer format is left as it is: this program could not read
// it, and writing over it would lose what a newer program keeps there. Returns 0 or an errno.
int SaveSettingsFile(const App& app, const std::string& path) {
    const std::string file = SettingsFilePath(path);
    const SmallFile old = ReadSmallFile(file);
    const std::string_view oldText(reinterpret_cast<const char*>(old.bytes.data()),
                                   old.bytes.size());
    if (old.ok() && SettingsFileVersion(oldText) > kSettingsFileVersion) return 0;
    const std::string text = EncodeSettingsFile(app);
    if (text.empty()) return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    return ReplaceFile(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

std::string DataFilePath(const App& app) {
    if (!app.DataFile.empty()) return app.DataFile;
    return DobavSlash(app.ProgDir) + kDataFileName;
}

bool SohranitDannye(App& app) {
    const std::string path = DataFilePath(app);
    // Encoding cuts the tasks' texts to what the data file holds: the settings file names the
    // tasks as they will be read back.
    const std::vector<std::uint8_t> stream = EncodeDataFile(app);
    if (!stream.empty()) {
        // The settings file goes first: a save cut off between the two leaves settings that
        // name their tasks by their folders, and a record whose task is not in the data file
        // is dropped, never given to another task.
        int err = SaveSettingsFile(app, path);
        const std::string failed = err != 0 ? SettingsFilePath(path) : path;
        if (err == 0) err = ReplaceFile(path, stream);
        if (err != 0) {
            app.bridge.Failure(app, Fault::DataFileNotSaved, failed + ": " + std::strerror(err));
            return false;
        }
    }
    app.run.DannyeIzmeneny = false;
    return true;
}

SettingsFileRead ReadSettingsFile(App& app, const std::string& dataFile) {
    const std::string path = SettingsFilePath(dataFile);
    const SmallFile file = ReadSmallFile(path);
    if (!file.ok()) return SettingsFileRead::NotOurs;
    return DecodeSettingsFile(
        app, std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

void ZagruzitDannye(App& app) {
    RemoveTempsOf(DataFilePath(app));
    RemoveTempsOf(SettingsFilePath(DataFilePath(app)));
    const SmallFile file = ReadSmallFile(DataFilePath(app));
    if (file.fail == SmallFile::Fail::TooBig) {
        app.bridge.Failure(
            app, Fault::DataFileUnreadable,
            std::string(kDataFileUnreadable) + "  " + app.strtab(kMsgDataFileTooBig));
    }
    if (!file.ok()) return;
    ZagruzitIzBaitov(app, file.bytes);
    if (ReadSettingsFile(app, DataFilePath(app)) == SettingsFileRead::Newer) {
        app.bridge.Failure(
            app, Fault::DataFileUnreadable,
            app.strtab(kMsgSettingsNewer) + "  " + SettingsFilePath(DataFilePath(app)));
    }
}

}  // namespace zd

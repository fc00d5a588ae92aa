/*
 * Loads in stages: read the bytes, decode them into an image, compare its version, then fill app
 * from it. The first stage that fails puts its reason in error and ends the load. Only the last
 * stage may change app.
 */
#include "platform/data_file_load.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/image_io.h"
#include "core/small_file.h"

namespace zd {

namespace {

// Why the file could not be read: the system's words for its own errors, the table's for ours.
std::string ReadError(const App& app, const SmallFile& file) {
    switch (file.fail) {
        case SmallFile::Fail::TooBig:
            return app.strtab(kMsgDataFileTooBig);
        case SmallFile::Fail::NotRegular:
            // EISDIR goes on to strerror below, so a folder is reported in the system's own words.
            if (file.error != EISDIR) return app.strtab(kMsgNotDataFile);
            break;
        case SmallFile::Fail::System:
        case SmallFile::Fail::None:
            break;
    }
    return std::strerror(file.error);
}

}  // namespace

bool LoadDataFile(App& app, const std::string& path, std::string& error) {
    const SmallFile file = ReadSmallFile(path);
    if (!file.ok()) {
        error = ReadError(app, file);
        return false;
    }
    std::vector<std::uint8_t> image;
    if (DecodeDataFile(file.bytes, image) != DecodeResult::Ok) {
        error = app.strtab(kMsgNotDataFile);
        return false;
    }
    // Checked before app is filled; the message names the version wanted, not the one found.
    if (ImageReader(image).Version() != kDataVersion) {
        error = app.strtab(kMsgWrongVersion) + " " + kDataVersion;
        return false;
    }
    if (!ReadImage(app, image)) {
        error = app.strtab(kMsgDataFileShort);
        return false;
    }
    return true;
}

}  // namespace zd

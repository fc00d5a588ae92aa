/*
 * Takes a data file from disk into app in four steps, each needing the one before: read the bytes,
 * decode them into an image, check the image's version, then fill app, which is passed on only at
 * the last step.
 */
#include "cli/data_file_load.h"

#include <cstdint>
#include <vector>

#include "core/datafile.h"
#include "core/image_io.h"
#include "core/small_file.h"

namespace zd::cli {

bool LoadDataFile(App& app, const std::string& path, std::string& error) {
    const SmallFile file = ReadSmallFile(path);
    if (!file.ok()) {
        error = file.Reason();
        if (file.fail == SmallFile::Fail::TooBig) error += ": not a data file";
        return false;
    }
    std::vector<std::uint8_t> image;
    if (DecodeDataFile(file.bytes, image) != DecodeResult::Ok) {
        error = "not a data file, or damaged";
        return false;
    }
    // Checked before ReadImage, so an image of another version is named as such and not reported
    // as too short.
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

// The data file "Posl.ofs": options, tasks and the main form's state as an LZSS stream of a
// fixed-layout image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

inline constexpr const char* kDataFileName = "Posl.ofs";
inline constexpr const char* kDataFileUnreadable = "Не могу открыть фаил данных.";

// The uncompressed image of the current state (texts of tasks and LangFile are cut to 299
// characters in place first).
std::vector<std::uint8_t> BuildImage(App& app);
// Reads an image into the state; false (and nothing changed) when it is too short for its
// fields. An image of another version changes nothing and counts as read.
bool ReadImage(App& app, const std::vector<std::uint8_t>& image);

// Unpacks the bytes of a data file into its image.
enum class DecodeResult { Ok, NotLzss, Damaged };
DecodeResult DecodeDataFile(const std::vector<std::uint8_t>& file,
                            std::vector<std::uint8_t>& image);

// The bytes of the data file for the current state (BuildImage, compressed); empty when the
// image does not compress below its own size, which its zero-padded texts never let happen.
std::vector<std::uint8_t> EncodeDataFile(App& app);
// Reads the bytes of a data file into the state (platform/datafile_store.h reads the file);
// damaged bytes leave the defaults. A task list shown is the caller's to reset.
void ZagruzitIzBaitov(App& app, const std::vector<std::uint8_t>& file);

}  // namespace zd

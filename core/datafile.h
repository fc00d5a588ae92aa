// The data file "Posl.ofs": options, tasks and the main form's state as an LZSS stream of a
// fixed-layout image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

inline constexpr const char* kDataFileName = "Posl.ofs";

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

// Writes the data file; false when it could not be written (the old file stays, the error is
// shown and DannyeIzmeneny stays set).
bool SohranitDannye(App& app);
// Reads the data file once at start-up; a missing or unreadable file leaves the defaults.
void ZagruzitDannye(App& app);
// The same for the bytes of a data file already read.
void ZagruzitIzBaitov(App& app, const std::vector<std::uint8_t>& file);

}  // namespace zd

// The data file on disk: saved whole into a temporary file beside it, flushed and renamed over
// it, so a save that dies half-way leaves the old file (and a temporary the next load removes).
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

// The data file of the program folder.
std::string DataFilePath(const App& app);

// Writes the data file; false when it could not be written (the old file stays, the error is
// shown and DannyeIzmeneny stays set).
bool SohranitDannye(App& app);
// Reads the data file once at start-up, after removing the temporaries of a save that was cut
// off; a missing or unreadable file leaves the defaults.
void ZagruzitDannye(App& app);

}  // namespace zd

// The data file on disk: saved whole into a temporary file beside it, flushed and renamed over
// it, so a save that dies half-way leaves the old file (and a temporary the next load removes).
#pragma once

#include <string>

#include "core/app.h"
#include "core/settings_file.h"

namespace zd {

// The data file of the program folder.
std::string DataFilePath(const App& app);

// Writes the data file, with its settings file (core/settings_file.h) beside it; false when it
// could not be written (the old file stays, the error is shown and DannyeIzmeneny stays set).
bool SohranitDannye(App& app);
// Reads the data file once at start-up, after removing the temporaries of a save that was cut
// off; a missing or unreadable file leaves the defaults. A settings file of a newer format is
// named in a warning and left as it is (its settings stay at their defaults here).
void ZagruzitDannye(App& app);
// Reads the settings file of the data file at dataFile into app, whose tasks were read from
// that data file.
SettingsFileRead ReadSettingsFile(App& app, const std::string& dataFile);

}  // namespace zd

// The settings file beside the data file: what a task and the options hold that the data
// file's fixed layout has no room for (exclusion patterns, versions). The data file stays
// exactly as an older program writes and reads it; an older program does not know this file
// and leaves it alone. Its format is described in docs/settings-file.md.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"

namespace zd {

// The format this program reads and writes; a file of a higher one is left as it is.
inline constexpr int kSettingsFileVersion = 1;

// The settings file of the data file at dataFile.
std::string SettingsFilePath(const std::string& dataFile);

// The file's text for the options and the task list; empty when every setting it holds is at
// its default (the file is then not needed).
std::string EncodeSettingsFile(const App& app);

enum class SettingsFileRead { Read, Newer, NotOurs };
// Reads the file's text into the options and the tasks of app (read from the data file
// first). A task is found by its source and destination folders and, among the tasks of the
// same pair, its place; a record of a task that is not in the list is dropped. A text of a
// newer format (Newer) or that is no such file (NotOurs) changes nothing.
SettingsFileRead DecodeSettingsFile(App& app, std::string_view text);

// The format version the text declares; 0 when it is no settings file.
int SettingsFileVersion(std::string_view text);

}  // namespace zd

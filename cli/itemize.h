// --itemize: one line per entry a run deletes, adds or replaces, in the manner of rsync -i,
// or one JSON object per entry.
#pragma once

#include <cstdint>
#include <string>

#include "core/records.h"

namespace zd::cli {

// An 11-character change code as rsync -i writes it ("*deleting", ">f+++++++++" for a new file,
// "cd+++++++++" for a new folder, ">f.st......" for a replaced file whose size and time differ),
// the size in bytes ("-" for a folder) and its path (PlanZadan::Path: relative to the copy), a
// folder's with a trailing "/". Bytes that would break the line or are not UTF-8, and the
// backslash, are written as \#ooo (octal), as rsync does.
// An entry the run moves into the versions folder instead ends in "  (kept in versions)".
std::string ItemizeLine(const PunktPlana& p, const std::string& path, bool toVersions);

// {"copy","action":"delete"|"add"|"replace","kind":"file"|"folder","size","mtime","path"}:
// size is null for a folder, mtime the entry's last-write time in seconds since 1970 on the
// two-second grid the comparison uses (for a replacement, the source file's); "versions":true
// is added for an entry the run moves into the versions folder.
std::string ItemizeJson(const PunktPlana& p, const std::string& path, const std::string& copy,
                        bool toVersions);

// The line after a task's entries that tells how many entries of the source its patterns left
// out: "*excluded" and the number in the size column, or {"copy","action":"excluded","count"}.
std::string ExcludedLine(std::int32_t count);
std::string ExcludedJson(std::int32_t count, const std::string& copy);

}  // namespace zd::cli

// What the file system of a destination copy cannot hold (a FAT or exFAT stick, an NTFS disk, a
// share), taken out of a source folder's list before the comparison walks see it. Each entry
// taken out is a failure naming it, is never counted as added, and nothing in the copy is
// deleted because of it.
#pragma once

#include <string>

#include "core/filesystem.h"
#include "core/records.h"

namespace zd {

// Takes out of the source list `sl` of `sourceFolder` (entries of the flat list carry their own
// path):
// - entries whose names the copy's file system refuses, and symlinks where it has none;
// - files larger than it can hold, with their counterparts in the copy's list `dl` (null when
//   unknown), which stay as they are;
// - where it ignores letter case, every entry whose name differs only in case from one kept: of
//   such twins the copy keeps the one it already holds under its own spelling, else the first.
// The failures are appended in the list's order.
void FitToCopy(FileSystem& fs, const FsTraits& copyFs, const std::string& sourceFolder,
               SpisokFiles& sl, SpisokFiles* dl, SpisokSboev& failures);

// The name with its letters in one case, as a file system that ignores case compares names.
std::string FoldCase(std::string_view name);

}  // namespace zd

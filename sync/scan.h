// Listing a source folder and its destination copy into trees, and the lookups the
// comparison walks use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/exclude_rules.h"
#include "core/filesystem.h"

namespace zd {

// The patterns as one side of a scan applies them: to paths relative to the side's top folder
// (the source; the copy, where its excluded entries are left alone). Without rules nothing is
// left out.
struct ScanFilter {
    const ExcludeRules* rules = nullptr;
    std::string top;

    // Whether the patterns leave out the entry name of folder (top or a folder below it).
    bool Excludes(const std::string& folder, std::string_view name, bool isFolder) const;
};

// Lists folder into tree (files first, then folders, each in the order the file system gives)
// and, when flat is given, appends every file to it under a unique name. The temporary files
// of interrupted copies are never listed; in a destination copy they are deleted as they are
// found, and a file system mounted inside it is not entered. A subfolder that cannot be listed
// completely, or such a mount point, becomes an entry left alone (kNetronuta) and a failure.
// Files the size limit leaves out stay in the tree (so that their copies are not taken for
// extras) but not in flat nor in RazmerSkan, the bytes listed. False, with no entries, when
// folder itself cannot be listed.
// Entries filter excludes are not listed; excluded, when given, receives their number.
bool SkanPapki(App& app, const std::string& folder, SpisokFiles& tree, SpisokFiles* flat,
               bool destination = false, SpisokSboev* failures = nullptr,
               const ScanFilter& filter = {}, std::int32_t* excluded = nullptr);

// One folder as a scan lists it, without going deeper: its files (never the temporary files of
// interrupted copies, which a destination copy loses here), then the folders a run mirrors,
// each with an empty list of children. In a destination copy, a folder on another device than
// device is a file system mounted there: it comes marked left alone (kNetronuta). What filter
// excludes is not listed (an excluded folder is never entered), only counted.
struct ListedFolder {
    SpisokFiles entries;
    std::int64_t bytes = 0;     // of the files inside the size limit
    std::int32_t excluded = 0;  // entries the patterns left out
    int error = 0;              // errno when the folder could not be listed; no entries then

    bool ok() const { return error == 0; }
};
ListedFolder ListEntries(App& app, const std::string& folder, bool destination,
                         std::uint64_t device, const ScanFilter& filter = {});
// The failures a scan records: a folder it could not list, a mount inside a destination copy.
FailedOp ListFailure(const std::string& folder, int error);
FailedOp MountFailure(const std::string& folder);

// Files of this many bytes or more are left out of a run (neither copied, replaced nor
// deleted); 0 when there is no limit.
std::int64_t SizeLimit(const Options& o);
// Whether the size limit leaves the file out.
bool LeftOut(const Options& o, const AListFiles& e);
// Whether a run mirrors the entry of a listing: a file or symlink inside the size limit (not a
// temporary file of a copy), or a folder that is not hidden unless hidden folders are wanted.
bool Mirrored(const Options& o, const DirEntry& e);
// Bytes of all files under folder, hidden ones included, not entering hidden subfolders, nor
// counting what filter leaves out (its top is folder).
std::int64_t RazmerPapki(App& app, const std::string& folder, const ScanFilter& filter = {});

void PeremeshatSpisok(SpisokFiles& list);

// The text after the last '/' of a path without its trailing slashes ("" for "/").
std::string PoslKomponent(const std::string& path);
// The folder a task mirrors into: Kuda followed by the last component of Otkuda, both taken
// after NormalPath (taskrun.h).
std::string KudaKopii(const TaskSettings& task);
// The folder a run of the task writes into: its destination copy, or Kuda itself in
// copy-only-files mode.
std::string PapkaRaboty(const Options& opt, const TaskSettings& task);
// A file name split at its last dot: "archive.tar.gz" gives "archive.tar" and ".gz".
void RazdelitImya(std::string_view name, std::string& base, std::string& ext);

// Frees a tree's entries at every depth, keeping the list object.
inline void OsvoboditSpisok(std::unique_ptr<SpisokFiles>& list) {
    if (list) list->clear();
}

}  // namespace zd

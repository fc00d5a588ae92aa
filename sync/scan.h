// Listing a source folder and its destination copy into trees, and the lookups the
// comparison walks use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/filesystem.h"

namespace zd {

// Lists folder into tree (files first, then folders, each in the order the file system gives)
// and, when flat is given, appends every file to it under a unique name. The temporary files
// of interrupted copies are never listed; in a destination copy they are deleted as they are
// found, and a file system mounted inside it is not entered. A subfolder that cannot be listed
// completely, or such a mount point, becomes an entry left alone (kNetronuta) and a failure.
// Files the size limit leaves out stay in the tree (so that their copies are not taken for
// extras) but not in flat nor in RazmerSkan, the bytes listed. False, with no entries, when
// folder itself cannot be listed.
bool SkanPapki(App& app, const std::string& folder, SpisokFiles& tree, SpisokFiles* flat,
               bool destination = false, SpisokSboev* failures = nullptr);
// Files of this many bytes or more are left out of a run (neither copied, replaced nor
// deleted); 0 when there is no limit.
std::int64_t SizeLimit(const Options& o);
// Whether the size limit leaves the file out.
bool LeftOut(const Options& o, const AListFiles& e);
// Whether a run mirrors the entry of a listing: a file or symlink inside the size limit (not a
// temporary file of a copy), or a folder that is not hidden unless hidden folders are wanted.
bool Mirrored(const Options& o, const DirEntry& e);
// Bytes of all files under folder, hidden ones included, not entering hidden subfolders.
std::int64_t RazmerPapki(App& app, const std::string& folder);

bool NeTochki(std::string_view name);
// Children of the first folder entry called name, or null.
const SpisokFiles* NaitiPapku(std::string_view name, const SpisokFiles* list);
// Position of the first file entry called name, or -1.
std::ptrdiff_t NaitiFail(const SpisokFiles& list, std::string_view name);
// Whether list holds an entry of that name (file or folder).
bool EstVSpiske(const AListFiles& entry, const SpisokFiles* list);
void PeremeshatSpisok(SpisokFiles& list);

// The text after the last '/' of a path without its trailing slashes ("" for "/").
std::string PoslKomponent(const std::string& path);
// The folder a task mirrors into: Kuda followed by the last component of Otkuda, both taken
// after NormalPath (taskrun.h).
std::string KudaKopii(const AListZadan& task);
// The folder a run of the task writes into: its destination copy, or Kuda itself in
// copy-only-files mode.
std::string PapkaRaboty(const Options& opt, const AListZadan& task);
// A file name split at its last dot: "archive.tar.gz" gives "archive.tar" and ".gz".
void RazdelitImya(std::string_view name, std::string& base, std::string& ext);

// Frees a tree's entries at every depth, keeping the list object.
inline void OsvoboditSpisok(std::unique_ptr<SpisokFiles>& list) {
    if (list) list->clear();
}

}  // namespace zd

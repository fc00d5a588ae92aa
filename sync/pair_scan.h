// Scanning a source folder and its destination copy side by side, folder by folder, keeping
// only what the comparison walks act on.
#pragma once

#include <string>

#include "core/app.h"
#include "sync/scan.h"

namespace zd {

// Lists source into sl and its destination copy dest (null when there is none) into dl as
// SkanPapki lists each (the same entries, failures, deletions of temporary files, mounts left
// alone, shuffles), but compares each folder with its counterpart as soon as both are listed;
// the copy's folders are listed ahead by a thread of their own meanwhile. Of a name found once
// on each side of a folder, it then leaves out what no comparison walk acts on:
// - two files of equal time and size;
// - two folders of equal time, neither left alone, whose contents all went.
// Everything else stays, in scan order: extra, new and changed entries (also those the size
// limit leaves out, which the walks count as left out), a file and a folder of one name,
// left-alone folders with their counterparts, whole new and extra subtrees. The walks so count,
// plan and apply on the two trees exactly what they would on whole ones, and a run that finds
// nothing to do holds nothing. The folders left out keep the attributes they have
// (KopirAtributyPapok does not visit them): their times equal their sources' already, and a
// permission change alone waits for a run that changes something inside. Failures are appended,
// the source's first, each side's in its scan order. RazmerSkan ends as the bytes listed in the
// copy (in the source when there is no copy). False when either top folder cannot be listed.
// With copyFs, what the copy's file system cannot hold is taken out of each source folder first
// (FitToCopy).
// What the patterns of exclusions leave out is not listed (an excluded folder is never
// entered): in the source always, in the copy unless exclusions.deleteInCopy (the run then
// finds those entries extra and deletes them). exclusions.count receives the number of source
// entries left out.
struct ScanExclusions {
    const ExcludeRules* rules = nullptr;
    bool deleteInCopy = false;
    std::int32_t* count = nullptr;
};
bool SkanParu(App& app, const std::string& source, const std::string* dest, SpisokFiles& sl,
              SpisokFiles& dl, SpisokSboev& failures, const FsTraits* copyFs = nullptr,
              const ScanExclusions& exclusions = {});

}  // namespace zd

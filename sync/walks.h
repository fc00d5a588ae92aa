// The three comparison walks. In counting mode they count the extra, new and changed entries
// into the task and RazmerVsego; in listing mode they count them into the task only and list
// each in its Plan (the destination paths are then relative to the copy: both modes are given
// empty ones); in applying mode they delete, copy and replace them.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

enum class Rezhim { Schet, Plan, Primen };  // counting, listing, applying

// Extras of dl (in destination folder f) against sl.
void UdalLishnie(App& app, QueuedRun& task, const std::string& f, Rezhim mode,
                 const SpisokFiles* dl, const SpisokFiles* sl);
// New entries of sl (in source folder s) against dl (in destination folder f).
void CopyNovye(App& app, QueuedRun& task, const std::string& s, const std::string& f, Rezhim mode,
               const SpisokFiles* dl, const SpisokFiles* sl);
// Changed files of sl against dl.
void ZamenIzmen(App& app, QueuedRun& task, const std::string& s, const std::string& f, Rezhim mode,
                const SpisokFiles* dl, const SpisokFiles* sl);

// Gives every folder of the copy below f the permission bits and last-write time of its source
// folder below s, after their contents were written.
void KopirAtributyPapok(App& app, const std::string& s, const std::string& f,
                        const SpisokFiles* sl);

}  // namespace zd

// The synchronisation history: adding an entry and completing it. The run that does so tells
// the interface (its RunStarted and RunEnded events).
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

PLisZadany DobavZadany(App& app, const std::string& text, const std::string& otkuda,
                       const std::string& kuda, std::int64_t size, TDateTime duration,
                       TDateTime start);

// The entry has its final values: the journal, where there is one, keeps a copy.
void ZapisatZadany(App& app, const PLisZadany& entry);

// Completes the entry (and hands it to the journal).
void ZavershZadany(App& app, const PLisZadany& entry, const std::string& text, std::int64_t size,
                   TDateTime duration);

}  // namespace zd

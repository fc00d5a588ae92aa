// The run queue LisZapusk as a list: taking a task out and emptying it. Both the pass over the
// queue and a task run use these.
#pragma once

#include <memory>

#include "core/app.h"

namespace zd {

// UbratIzOcheredi: takes the task out of LisZapusk without freeing it; the caller now owns it
// (nothing when it is not queued).
std::unique_ptr<AListZadan> UbratIzOcheredi(App& app, AListZadan* task);
// OchistOchered: frees every queued task with its trees and empties LisZapusk.
void OchistOchered(App& app);

}  // namespace zd

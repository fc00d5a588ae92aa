// The drive a task's copy lives on: refusing a run into a drive that is not there, remembering
// the drive after a complete run, and accepting a new one when the user says so.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

// The folder a run on paths writes into: the destination copy, or Kuda itself in
// copy-only-files mode.
std::string DriveFolder(const App& app, const PutiZadachi& paths);
// Why a run must not write into `folder` now (the drive is not mounted, or another drive than
// last time, with where it looked), or a passed result when it may.
CheckResult DriveRefusal(App& app, const std::string& folder);
// The task's run was complete: its folder's drive is the one to expect from now on.
void RememberDrive(App& app, const QueuedRun& task);
// For a task its pre-checks refused because of another drive, in a run the user started: asks
// whether to mirror into the new drive from now on (asked even with warnings off: a yes
// nobody gave could fill the system disk). True when the user accepted it.
bool AcceptNewDrive(App& app, const QueuedRun& task, const std::string& refusal);

}  // namespace zd

// zelvo-sync --history: the history journal on stdout.
#pragma once

#include <string>

#include "cli/report_output.h"
#include "core/app.h"
#include "core/journal_line.h"

namespace zd::cli {

// A journal entry as text: start, duration, size and result, then one indented line per
// failed operation.
std::string HistoryText(const App& app, const AListZadany& e);
// The entry as a JSON object (see --help).
std::string HistoryJson(const ZapisZhurnala& z);

// Prints the journal of the state folder; damaged lines are reported on stderr.
ExitCode PrintHistory(const App& app, bool json);

}  // namespace zd::cli

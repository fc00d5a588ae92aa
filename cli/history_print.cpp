/*
 * Reads the whole history journal and prints its entries in order, as text or JSON. PrintHistory
 * gets the entries and any warnings from one ReadAll, sends the warnings to stderr first, then
 * hands each entry to HistoryText or HistoryJson. The text follows the app's formats, while the
 * JSON uses fixed ones.
 */
#include "cli/history_print.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/json_text.h"
#include "core/datetime.h"
#include "core/formatting.h"
#include "platform/history_journal.h"

namespace zd::cli {

namespace {

// The separators are fixed, not taken from app.fmt, so the JSON does not change with the user's
// settings.
std::string IsoTime(TDateTime dt) {
    return FormatYyyyMmDdHhNnSs(dt, 'T', ":");
}

// TDateTime counts days, so 0.25 gives 21600.000; a negative duration becomes JSON null.
std::string Seconds(TDateTime duration) {
    if (duration < 0) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", duration * kSecPerDay);
    return buf;
}

}  // namespace

std::string HistoryText(const App& app, const AListZadany& e) {
    std::string line = TekstDataVremyaPolnyi(app, e.DT) + "   ";
    // Dashes replace the duration when Vrem is not above 0 or Size is 0. A negative Size still
    // shows its duration, but the size itself prints as "?".
    line += e.Vrem > 0 && e.Size != 0 ? FormatHhNnSs(e.Vrem, app.fmt.timeSep) : "--:--:--";
    line += "   " + (e.Size < 0 ? std::string("?") : FormatRazmer(app, e.Size)) + "   " + e.Puti;
    for (const FailedOp& f : e.Sboi)
        line += "\n    " + f.op + ": " + f.path + ": " + f.error;
    return line;
}

// Size goes out as stored: a negative one stays negative here, where the text shows "?".
std::string HistoryJson(const ZapisZhurnala& z) {
    const AListZadany& e = z.entry;
    std::string out = "{\"start\":\"" + IsoTime(e.DT) + "\",\"seconds\":" + Seconds(e.Vrem) +
                      ",\"size\":" + std::to_string(e.Size) + ",\"text\":" + JsonString(e.Puti) +
                      ",\"source\":" + JsonString(e.Otkuda) + ",\"dest\":" + JsonString(e.Kuda) +
                      ",\"kept\":[" + std::to_string(e.kept) + "," + std::to_string(e.keptBytes) +
                      "],\"failed\":[";
    for (std::size_t i = 0; i < e.Sboi.size(); ++i) {
        const FailedOp& f = e.Sboi[i];
        out += (i ? ",{\"path\":" : "{\"path\":") + JsonString(f.path) +
               ",\"op\":" + JsonString(f.op) + ",\"error\":" + JsonString(f.error) + "}";
    }
    return out + "],\"pid\":" + std::to_string(z.pid) + "}";
}

ExitCode PrintHistory(const App& app, bool json) {
    const ChtenieZhurnala read = HistoryJournal(StateFolder()).ReadAll();
    for (const std::string& w : read.warnings)
        std::cerr << "zelvo-sync: " << w << '\n';
    for (const ZapisZhurnala& z : read.entries)
        std::cout << (json ? HistoryJson(z) : HistoryText(app, z.entry)) << '\n';
    std::cout << std::flush;
    // Warnings or an empty journal do not change the status.
    return kExitDone;
}

}  // namespace zd::cli

/*
 * Turns saved tasks into text lines or JSON objects and words the notices about nested copies.
 * Both forms take the weekdays from one helper, but the text follows the user's language and time
 * separator while the JSON stays the same under any settings.
 */
#include "cli/task_listing.h"

#include "cli/json_text.h"
#include "core/formatting.h"
#include "sync/nested_copies.h"

namespace zd::cli {

namespace {

// The weekdays a weekly task runs on, Monday = 1.
std::vector<int> Weekdays(const AListZadan& t) {
    std::vector<int> days;
    for (std::size_t i = 0; i < t.DnNedel.size(); ++i)
        if (t.DnNedel[i]) days.push_back(static_cast<int>(i) + 1);
    return days;
}

// The date of a one-off task, or the weekday names of a weekly one.
std::string When(const App& app, const AListZadan& t) {
    // A date takes precedence over weekdays; with neither, the result is empty.
    if (t.HasDate()) return FormatDdMmYyyy(t.Date);
    std::string names;
    // Needs the weekday strings to have consecutive ids from Monday on: day 3 gives kStrMonday +
    // 2.
    for (const int d : Weekdays(t))
        names += (names.empty() ? "" : " ") + app.strtab(kStrMonday - 1 + d);
    return names;
}

}  // namespace

std::string TaskListLine(const App& app, std::size_t n) {
    // at() throws for a number past the end, and for 0 too, since n - 1 then wraps around.
    const AListZadan& t = *app.LisZadan.at(n - 1);
    std::string line = std::to_string(n) + "  " + TekstPuti(t.Otkuda, t.Kuda, true) + "  " +
                       FormatHhNn(t.Time, app.fmt.timeSep) + "  " + When(app, t);
    if (t.NaPause) line += "  [" + app.strtab(kStrPaused) + "]";
    if (!t.Prim.empty()) line += "  " + t.Prim;
    return line;
}

std::string TaskListJson(const App& app, std::size_t n) {
    const AListZadan& t = *app.LisZadan.at(n - 1);
    std::string days;
    // Monday and Wednesday give "1,3"; no days give an empty array.
    for (const int d : Weekdays(t))
        days += (days.empty() ? "" : ",") + std::to_string(d);
    return "{\"n\":" + std::to_string(n) + ",\"source\":" + JsonString(t.Otkuda) +
           ",\"dest\":" + JsonString(t.Kuda) + ",\"note\":" + JsonString(t.Prim) +
           ",\"time\":" + JsonString(FormatHhNn(t.Time, ":")) +
           ",\"date\":" + (t.HasDate() ? JsonString(FormatDdMmYyyy(t.Date)) : "null") +
           ",\"days\":[" + days + "],\"paused\":" + (t.NaPause ? "true" : "false") + "}";
}

std::vector<std::string> NestingNotices(const App& app) {
    std::vector<std::string> lines;
    // The pairs hold indexes from 0, so (0, 2) is shown as "1, 3", matching the list's numbers.
    for (const auto& [a, b] : VlozhennyeKopii(app.LisZadan)) {
        lines.push_back(std::to_string(a + 1) + ", " + std::to_string(b + 1) + ": " +
                        app.strtab(kMsgCopiesNest));
    }
    return lines;
}

}  // namespace zd::cli

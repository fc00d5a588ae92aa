/*
 * Turns sizes, paths and moments into display text, recomputes when tasks are next due, keeps the
 * history and report lists in step with the interface, and shows dialogs. The App passed in is the
 * shared state: its options decide whether sounds and suppressible dialogs appear, and its string
 * table and format supply the localised pieces. Changes to the history and report lists follow one
 * order: modify under listMutex, release it, then call the bridge, so that no bridge call here
 * runs with the lock held.
 */
#include "core/helpers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/utf.h"

namespace zd {

void ZvukSignal(App& app) {
    if (app.opt.IspZvuk) app.bridge.Beep(Sound::Information);
}

void OtmetitIzmen(App& app) {
    app.run.DannyeIzmeneny = true;
}

// An empty path stays empty, so it does not turn into the root folder.
std::string DobavSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

void ZhdatMs(App& app, std::uint32_t ms) {
    const std::uint32_t start = app.clock.TickMs();
    while (true) {
        app.bridge.ProcessMessages();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ms.
        if (static_cast<std::uint32_t>(app.clock.TickMs() - start) >= ms) break;
        // The interface handles its events in batches; do not spin between them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// A number with at most two decimals and no trailing zeros ("0.##").
std::string Format2(const App& app, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // The format leaves exactly two decimals, so the loop stops at the point at the latest: "1.50"
    // becomes "1.5", "2.00" becomes "2." and then "2", and "100.00" keeps its own zeros.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') {
        s.pop_back();
    } else {
        s.replace(s.find('.'), 1, app.fmt.decimalSep);
    }
    return s;
}

}  // namespace

std::string FormatRazmer(const App& app, std::int64_t bytes) {
    constexpr double kKb = 1024.0, kMb = 1048576.0, kGb = 1073741824.0;
    const auto v = static_cast<double>(bytes);
    if (bytes == 0) return "0";
    // Below 1024 the count is exact; above, 1536 gives 1.5 with string 114. Negative sizes take
    // this branch too.
    if (bytes < 1024) return std::to_string(bytes) + " " + app.strtab(113);
    if (bytes < 1048576) return Format2(app, v / kKb) + " " + app.strtab(114);
    if (bytes < 1073741824) return Format2(app, v / kMb) + " " + app.strtab(115);
    return Format2(app, v / kGb) + " " + app.strtab(116);
}

std::string FormatRazmerSkob(const App& app, std::int64_t bytes) {
    if (bytes <= 0) return {};
    return "  ( " + FormatRazmer(app, bytes) + " )";
}

std::string TekstPuti(const std::string& a, const std::string& b, bool forward) {
    return forward ? a + "  ->  " + b : b + "  <-  " + a;
}

void InitZadan(AListZadan& task, bool allWeekdays) {
    task = AListZadan{};
    task.DnNedel.fill(allWeekdays);
}

// Day i, 1 to 7, sits in bit i and bit 0 stays clear: days 1 and 3 give 2 + 8 = 10.
std::uint8_t MaskaDnei(const AListZadan& task) {
    unsigned mask = 0;
    for (unsigned i = 1; i <= 7; ++i)
        if (task.DnNedel[i - 1]) mask |= 1u << i;
    return static_cast<std::uint8_t>(mask);
}

void DniIzMaski(AListZadan& task, std::uint8_t mask) {
    for (unsigned i = 1; i <= 7; ++i)
        task.DnNedel[i - 1] = ((unsigned{mask} >> i) & 1u) != 0;
}

void PereschetOstal(App& app) {
    const TDateTime now = app.clock.Now();
    const double today = std::floor(now);
    const int d = DayOfWeekIso(now);
    for (auto& t : app.LisZadan) {
        if (t->HasDate()) {
            t->Ostal = t->Date + t->Time - now;
            continue;
        }
        // k runs to 7 so that today's weekday is tried again a week later when its time has
        // passed: at 12:00 with only today set for 10:00, k = 0 gives a negative Ostal and k = 7
        // gives 6 days 22 hours. With no weekday set, Ostal keeps its old value.
        for (int k = 0; k <= 7; ++k) {
            const auto w = static_cast<std::size_t>((d - 1 + k) % 7);
            if (!t->DnNedel[w]) continue;
            t->Ostal = today + k + t->Time - now;
            if (t->Ostal > 0) break;
        }
    }
}

PLisZadany DobavZadany(App& app, const std::string& text, const std::string& otkuda,
                       const std::string& kuda, bool fromHistory, std::int64_t size,
                       TDateTime duration, TDateTime start) {
    auto entry = std::make_shared<AListZadany>();
    entry->Puti = text;
    entry->Otkuda = otkuda;
    entry->Kuda = kuda;
    entry->Size = size;
    entry->Vrem = duration;
    entry->DT = start;
    {
        std::lock_guard lock(app.listMutex);
        app.LisZadany.push_back(entry);
    }
    app.bridge.HistoryAdded(entry.get(), fromHistory);
    app.bridge.ProcessMessages();
    return entry;
}

void ZavershZadany(App& app, AListZadany* entry, const std::string& text, std::int64_t size,
                   TDateTime duration) {
    {
        std::lock_guard lock(app.listMutex);
        entry->Puti = text;
        entry->Size = size;
        entry->Vrem = duration;
    }
    app.bridge.HistoryChanged(entry);
    app.bridge.ProcessMessages();
}

std::string TekstDataVremyaPolnyi(const App& app, TDateTime moment) {
    return FormatDdMmYyyy(moment) + "   " + FormatHhNnSs(moment, app.fmt.timeSep);
}

void DobavOtchet(App& app, const std::string& report) {
    {
        std::lock_guard lock(app.listMutex);
        app.LisVspOkn.push_back(Utf8Left(report, 255));
    }
    app.bridge.ReportQueued();
}

void OknoPredupr(App& app, const std::string& text, bool suppressible, int picture) {
    if (suppressible && !app.opt.PokPreduprOkn) return;
    app.bridge.Beep(suppressible ? Sound::Exclamation : Sound::Information);
    app.bridge.MessageBox(kPad15 + text + kPad15, app.MsgCaption, picture, Buttons::Ok);
}

bool OknoVopros(App& app, const std::string& text, bool exclamation,
                const std::vector<const AListZadan*>* tasks) {
    // With these dialogs switched off the question counts as answered yes.
    if (!app.opt.PokPreduprOkn) return true;
    app.bridge.Beep(exclamation ? Sound::Exclamation : Sound::Information);
    const std::string padded = kPad15 + text + kPad15;
    if (tasks) return app.bridge.AskRun(padded, app.MsgCaption, *tasks);
    return app.bridge.MessageBox(padded, app.MsgCaption, 0, Buttons::YesNo);
}

}  // namespace zd

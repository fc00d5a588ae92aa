// Everything the program shares: options, run state, the lists and the services the engine
// talks through (the interface, the clock and the file system, handed over at construction). The
// desktop program and zelvo-sync each own one; tests make their own.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "core/bridge.h"
#include "core/clock.h"
#include "core/drive_guard.h"
#include "core/filesystem.h"
#include "core/options.h"
#include "core/records.h"
#include "core/runstate.h"
#include "core/strtab.h"
#include "core/workers.h"

namespace zd {

inline constexpr const char* kDataVersion = "2.26a";

// Locale pieces that texts need; the desktop program takes them from the system locale.
struct LocaleFmt {
    std::string decimalSep = ".";
    std::string timeSep = ":";
};

struct App {
    App(Bridge& b, const Clock& c, FileSystem& f) : bridge(b), clock(c), fs(f) {
        for (std::size_t i = 0; i < 7; ++i)
            DayNames[i] = BuiltinTable(0)[56 + i];
        for (std::size_t i = 0; i < 12; ++i)
            MonthNames[i] = BuiltinTable(0)[64 + i];
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The options the engine reads: the copy of the run in progress on this thread, else the
    // shared ones.
    const Options& Opt() const {
        const Options* r = RunOptions::Current();
        return r ? *r : opt;
    }

    Bridge& bridge;
    const Clock& clock;
    FileSystem& fs;  // everything the engine does to files
    Options opt;     // shared: the settings page and the data file write them (UI thread)
    RunState run;
    FormState form;
    LocaleFmt fmt;
    StrTab strtab;
    std::string MsgCaption = BuiltinTable(0)[1];
    std::string ProgDir;
    // The data file when it is not ProgDir's (zelvo-sync --schedule --data FILE saves there).
    std::string DataFile;
    // Keeps each finished history entry beyond this process (the history journal). Unset, the
    // history lives in memory only. Called on the thread that finished the run.
    std::function<void(const AListZadany&)> journal;
    // How many new folders a walk may copy at the same time (1: all on the walk's thread).
    int copyThreads = 1;
    // Which drive each destination copy may be written to; null accepts any (tests that do
    // not look at drives).
    DriveGuard* drives = nullptr;

    // Names used in dates, filled from the string table when a language is applied.
    std::array<std::string, 7> DayNames;     // Monday first
    std::array<std::string, 12> MonthNames;  // January first

    SpisokZadan LisZadan;               // configured tasks, UI thread
    ListZadan LisZapusk;                // run queue, under listMutex
    ListZadany LisZadany;               // history, under listMutex
    std::deque<std::string> LisVspOkn;  // pending popup reports, under listMutex
    mutable std::mutex listMutex;
    // Tasks taken out of LisZadan while a run may still refer to them (UI thread).
    SpisokZadan Udalennye;
    // The worker threads of multi-threaded runs; last, so that they end before the rest goes.
    Workers workers;
};

// Work for a thread that a run starts: it runs with the run's options, those in force here.
template <typename Work>
auto InRun(const App& app, Work work) {
    return [options = app.Opt(), work = std::move(work)]() mutable {
        const RunOptions run(options);
        work();
    };
}

}  // namespace zd

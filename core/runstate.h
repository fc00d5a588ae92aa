// Flags and counters through which the interface, the run queue and the worker threads
// steer a running synchronisation. Every value is atomic: workers poll them in their loops.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace zd {

struct RunState {
    std::atomic<bool> PrervatVse{false};
    std::atomic<bool> SyncIdet{false};
    std::atomic<bool> SyncOstanovlena{false};
    std::atomic<bool> PauzaVse{false};
    std::atomic<bool> CopyFileGotov{true};
    std::atomic<int> CopyHelpers{0};  // helper threads copying new folders (NewFolderCopies)
    std::atomic<bool> DannyeIzmeneny{false};
    std::atomic<bool> ZapuskVseNaStarte{false};
    std::atomic<bool> OcheredIdet{false};
    std::atomic<bool> RedaktKak{false};
    std::atomic<std::int64_t> RazmerVsego{0};
    std::atomic<std::int64_t> RazmerSdelano{0};
    std::atomic<std::int32_t> ProcentSdelano{0};
    std::atomic<std::int64_t> RazmerSkan{0};
    // What the interface shows, published by it so that the engine reads it without asking.
    std::atomic<bool> ProgressWindowShown{false};  // the progress window
    std::atomic<bool> GaugeShown{false};           // the status-bar gauge
    std::atomic<bool> MainWindowShown{false};      // the main window, not minimised
    bool ProgressShown() const { return ProgressWindowShown || GaugeShown; }

    // Display texts of the tasks of the current run that passed their pre-checks.
    std::string PutiZapuska() const {
        std::lock_guard lock(putiMutex_);
        return putiZapuska_;
    }
    void SetPutiZapuska(std::string s) {
        std::lock_guard lock(putiMutex_);
        putiZapuska_ = std::move(s);
    }
    void AppendPutiZapuska(const std::string& s) {
        std::lock_guard lock(putiMutex_);
        putiZapuska_ += s;
    }

  private:
    mutable std::mutex putiMutex_;
    std::string putiZapuska_;
};

}  // namespace zd

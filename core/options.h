// The user's options with their defaults, as the settings page and the data file keep them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zd {

struct Options {
    bool IspZvuk = true;
    bool AutoZagr = false;
    bool VTray = false;
    bool ZapuskVseZadan = false;
    bool ZapuskSegodZadan = true;
    bool ZakrProgPoslSync = false;
    bool PokPreduprOkn = true;
    bool PreduprOknEdintich = false;
    bool PokVspOkn = true;
    bool VspOknEdintich = false;
    std::int32_t VremPokVspOkn = 60;
    bool UdalProshZadan = true;
    bool NeUdal = false;
    bool UdalvKorzin = false;
    bool OsnPotok = true;
    bool PokCopySkrytiPap = false;
    bool CopyRandonFiles = false;
    bool CopyRandonFilesPap = false;
    bool CopyOnlyFiles = false;
    bool NoCopyZamen = false;
    std::int32_t NoCopyZamenI = 1024;
    std::uint8_t SkinIndex = 81;
    std::uint8_t LangIndex = 0;
    std::string LangFile;

    // Kept beside the data file, not in it. Patterns every task leaves out, on top of its own.
    std::vector<std::string> excludePatterns;
    // What a new task starts with for keeping versions (see TaskSettings).
    std::int32_t keepVersionsDays = 0;
    std::int64_t versionsCapMb = 0;

    bool operator==(const Options&) const = default;
};

// The options a run works with. A run takes a copy of the shared options when it starts and
// reads that copy until it ends, on its own thread and on every thread it starts (each of which
// takes the copy over: InRun in core/app.h), while the settings page goes on changing
// the shared ones. Runs nest: the previous copy is back in force when this one goes.
class RunOptions {
  public:
    explicit RunOptions(const Options& snapshot);
    ~RunOptions();
    RunOptions(const RunOptions&) = delete;
    RunOptions& operator=(const RunOptions&) = delete;

    // The copy in force on this thread, or null outside a run.
    static const Options* Current();

  private:
    const Options copy_;
    const Options* previous_;
};

// What the main form keeps in the data file besides the options.
struct FormState {
    std::int32_t PaneWidth = 0;  // width of the left folder pane; 0 = the window's own choice
    std::string CopyBtn1;        // the two paths typed on the synchronisation page
    std::string CopyBtn2;
    std::uint8_t AktivnStranica = 0;  // page open when saving
};

}  // namespace zd

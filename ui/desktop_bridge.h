// The desktop program's side of the engine's events: which dialog, popup report or sound each
// one gets, by the options. The window's bridge and the tests' recording bridge give the means
// (the message box, the sound, the report queue); this class and the helpers below decide.
// Kept free of Qt, so that engine tests see what a user of the window would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

enum class Sound { Information, Exclamation };

// Which buttons a message box offers.
enum class Buttons { Ok, YesNo };

class DesktopBridge : public Bridge {
  public:
    using Bridge::Bridge;

    bool Ask(App& app, Question question, const std::string& text,
             const std::vector<const QueuedRun*>& tasks) override;
    void Failure(App& app, Fault fault, const std::string& text) override;
    void RunEnded(App& app, const RunEnd& end) override;
    void PassEnded(App& app, const PassEnd& end) override;

    // The means the window shows things with.
    virtual void Beep(Sound) {}
    // A modal message box with caption, picture (0 neutral, 1 frightened, 2 laughing) and
    // buttons; true when Yes (or OK) was pressed. Nobody answers a question here: no.
    virtual bool MessageBox(const std::string& /*text*/, const std::string& /*caption*/,
                            int /*picture*/, Buttons buttons) {
        return buttons == Buttons::Ok;
    }
    // The Yes/No question before a run, over the analysed tasks it asks about (see Ask).
    // Without a way to show them, the plain box.
    virtual bool AskRun(const std::string& text, const std::string& caption,
                        const std::vector<const QueuedRun*>& /*tasks*/) {
        return MessageBox(text, caption, 0, Buttons::YesNo);
    }
    // A popup report was appended to the report queue.
    virtual void ReportQueued() {}
    virtual void HideProgressWindow() {}
    // Runs fn on the UI thread without waiting (at once where there is none, or on it): what
    // a notification shows, so that it never holds the run up.
    virtual void Post(std::function<void()> fn) { fn(); }

  private:
    // The warning of a notification, shown on the UI thread; a suppressible one is decided by
    // the options of the run that tells it.
    void PostWarning(App& app, const std::string& text, bool suppressible, int picture);
};

// The desktop bridge of a window's App.
DesktopBridge& Desktop(App& app);

void ZvukSignal(App& app);

// Queues a popup report, cut to 255 characters.
void DobavOtchet(App& app, const std::string& report);

// The warning dialog with its padding and beep; a suppressible one follows PokPreduprOkn.
enum class Warning : std::uint8_t { Suppressible, Always };
void OknoPredupr(App& app, const std::string& text, Warning warning, int picture);

// The Yes/No question with its padding and warning beep; with warning windows off it is not
// asked and the answer is yes.
bool OknoVopros(App& app, const std::string& text);
// The question dialog as OknoVopros shows it, asked even with warning windows off: switching
// them off may skip questions about what can be undone, never about what cannot.
bool AskEvenWithWarningsOff(App& app, const std::string& text);

}  // namespace zd

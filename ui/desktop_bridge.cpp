/*
 * Turns the engine's questions, failures and endings into boxes, beeps and queued reports.
 * Questions wait for their answer, while notifications go through PostWarning and Post, so a run
 * need not wait for the user. Both PostWarning and OknoPredupr end in ShowWarning, which beeps
 * before it opens the modal box.
 */
#include "ui/desktop_bridge.h"

#include "core/formatting.h"
#include "core/utf.h"

namespace zd {

namespace {

std::string Padded(const std::string& text) {
    return kPad15 + text + kPad15;
}

// The text of a warning about the task shown as display.
std::string AboutTask(const std::string& display, const std::string& text) {
    return display + "\n\n" + kPad15 + text;
}

// The warning box and its beep: an exclamation for one the user may switch off.
void ShowWarning(DesktopBridge& desktop, const std::string& caption, const std::string& padded,
                 bool suppressible, int picture) {
    desktop.Beep(suppressible ? Sound::Exclamation : Sound::Information);
    desktop.MessageBox(padded, caption, picture, Buttons::Ok);
}

}  // namespace

bool DesktopBridge::Ask(App& app, Question question, const std::string& text,
                        const std::vector<const QueuedRun*>& tasks) {
    if (question == Question::NewDrive) {
        // Writing onto another disk cannot be undone: asked even with warning windows off.
        Beep(Sound::Exclamation);
        return MessageBox(Padded(text), app.MsgCaption, 1, Buttons::YesNo);
    }
    if (!app.Opt().PokPreduprOkn) return true;
    Beep(Sound::Exclamation);
    return AskRun(Padded(text), app.MsgCaption, tasks);
}

void DesktopBridge::PostWarning(App& app, const std::string& text, bool suppressible, int picture) {
    // The option is read before posting, so a change made while the warning waits in the queue
    // does not affect it.
    if (suppressible && !app.Opt().PokPreduprOkn) return;
    // The closure owns its padded text, since the caller's string may be gone when it runs. It
    // keeps only a pointer to the bridge, which must still exist then.
    Post([this, padded = Padded(text), caption = app.MsgCaption, suppressible, picture] {
        ShowWarning(*this, caption, padded, suppressible, picture);
    });
}

void DesktopBridge::Failure(App& app, Fault fault, const std::string& text) {
    const bool dataFile = fault != Fault::FolderNotCreated;
    PostWarning(app, text, Silenceable(fault), dataFile ? 1 : 0);
}

void DesktopBridge::RunEnded(App& app, const RunEnd& end) {
    const Options& o = app.Opt();
    // A run that only analysed needs VspOknEdintich as well as PokVspOkn to get its report shown.
    if (!end.report.empty() && o.PokVspOkn && (!end.analysedOnly || o.VspOknEdintich))
        DobavOtchet(app, end.report);
    // A lone task the user started that had nothing to do says so, or beeps.
    if (!end.analysedOnly || end.start == PassStart::Scheduled || !end.onlyTask) return;
    if (o.PokPreduprOkn && o.PreduprOknEdintich) {
        PostWarning(app, AboutTask(end.display, end.result), true, 0);
    } else {
        ZvukSignal(app);
    }
}

void DesktopBridge::PassEnded(App& app, const PassEnd& end) {
    const Options& o = app.Opt();
    const bool byUser = end.start != PassStart::Scheduled;
    // The beep stands in for the box when warnings are off. It comes before the runsGoOn check, so
    // a pass that ends while others continue is heard too, but a scheduled one only with the main
    // window shown.
    if (!o.PokPreduprOkn && (byUser || app.run.MainWindowShown)) ZvukSignal(app);
    if (end.runsGoOn) return;
    if (app.run.ProgressWindowShown) HideProgressWindow();
    if (!byUser || !o.PokPreduprOkn) return;
    if (end.stopped) {
        PostWarning(app, AboutTask(end.display, app.strtab(kMsgRunAborted)), true, 1);
    } else {
        // Warnings are known to be on here, so false does not force the box; it picks the
        // Information beep over the Exclamation one.
        PostWarning(app, AboutTask(end.display, app.strtab(kMsgRunCompleted)), false, 2);
    }
}

DesktopBridge& Desktop(App& app) {
    // The cast to a reference throws std::bad_cast if the App was given another kind of bridge.
    return dynamic_cast<DesktopBridge&>(app.bridge);
}

void ZvukSignal(App& app) {
    if (app.Opt().IspZvuk) Desktop(app).Beep(Sound::Information);
}

void DobavOtchet(App& app, const std::string& report) {
    {
        // The inner block releases listMutex before ReportQueued, so a handler that locks the list
        // itself does not deadlock.
        std::lock_guard lock(app.listMutex);
        app.LisVspOkn.push_back(Utf8Left(report, 255));
    }
    Desktop(app).ReportQueued();
}

void OknoPredupr(App& app, const std::string& text, Warning warning, int picture) {
    const bool suppressible = warning == Warning::Suppressible;
    if (suppressible && !app.Opt().PokPreduprOkn) return;
    ShowWarning(Desktop(app), app.MsgCaption, Padded(text), suppressible, picture);
}

bool OknoVopros(App& app, const std::string& text) {
    if (!app.Opt().PokPreduprOkn) return true;
    DesktopBridge& desktop = Desktop(app);
    desktop.Beep(Sound::Exclamation);
    // A bridge that keeps the default MessageBox answers no here, although switched-off warnings
    // answer yes above.
    return desktop.MessageBox(Padded(text), app.MsgCaption, 0, Buttons::YesNo);
}

bool AskEvenWithWarningsOff(App& app, const std::string& text) {
    DesktopBridge& desktop = Desktop(app);
    desktop.Beep(Sound::Exclamation);
    return desktop.MessageBox(Padded(text), app.MsgCaption, 0, Buttons::YesNo);
}

}  // namespace zd

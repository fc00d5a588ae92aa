/*
 * Passes beeps, reports and dialogs to the interface through app.bridge, with app.Opt() deciding
 * whether the click sound and the suppressible dialogs happen at all.
 */
#include "core/notifications.h"

#include "core/formatting.h"
#include "core/utf.h"

namespace zd {

void ZvukSignal(App& app) {
    if (app.Opt().IspZvuk) app.bridge.Beep(Sound::Information);
}

void DobavOtchet(App& app, const std::string& report) {
    {
        std::lock_guard lock(app.listMutex);
        app.LisVspOkn.push_back(Utf8Left(report, 255));
    }
    // Called once the block above has released listMutex, so a bridge that takes the same lock to
    // read LisVspOkn does not deadlock.
    app.bridge.ReportQueued();
}

void OknoPredupr(App& app, const std::string& text, bool suppressible, int picture) {
    if (suppressible && !app.Opt().PokPreduprOkn) return;
    app.bridge.Beep(suppressible ? Sound::Exclamation : Sound::Information);
    app.bridge.MessageBox(kPad15 + text + kPad15, app.MsgCaption, picture, Buttons::Ok);
}

bool OknoVopros(App& app, const std::string& text, bool exclamation,
                const std::vector<const QueuedRun*>* tasks) {
    // With warning windows off the answer counts as yes, without a beep or dialog, and the caller
    // goes straight on.
    if (!app.Opt().PokPreduprOkn) return true;
    app.bridge.Beep(exclamation ? Sound::Exclamation : Sound::Information);
    const std::string padded = kPad15 + text + kPad15;
    if (tasks) return app.bridge.AskRun(padded, app.MsgCaption, *tasks);
    return app.bridge.MessageBox(padded, app.MsgCaption, 0, Buttons::YesNo);
}

bool AskEvenWithWarningsOff(App& app, const std::string& text) {
    app.bridge.Beep(Sound::Exclamation);
    return app.bridge.MessageBox(kPad15 + text + kPad15, app.MsgCaption, 0, Buttons::YesNo);
}

}  // namespace zd

// What the user is told: the click beep, popup reports, the warning and the question dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

void ZvukSignal(App& app);

// Queues a popup report, cut to 255 characters.
void DobavOtchet(App& app, const std::string& report);

// The warning and question dialogs with their padding, beeps and the PokPreduprOkn rule.
void OknoPredupr(App& app, const std::string& text, bool suppressible, int picture);

// With tasks: the question before their run, which can show what they will do.
bool OknoVopros(App& app, const std::string& text, bool exclamation,
                const std::vector<const QueuedRun*>* tasks = nullptr);
// The question dialog as OknoVopros shows it, asked even with warning windows off: switching
// them off may skip questions about what can be undone, never about what cannot.
bool AskEvenWithWarningsOff(App& app, const std::string& text);

}  // namespace zd

/*
 * Passes engine events on without a window: faults become stderr lines, and run reports go through
 * a notify function that can be replaced at construction.
 */
#include "cli/service_bridge.h"

#include <iostream>

#include "platform/desktop_notify.h"

namespace zd::cli {

ServiceBridge::ServiceBridge(Notify notify) : notify_(std::move(notify)) {
    if (!notify_) {
        notify_ = [](const std::string& report, int timeoutMs) {
            NotifyDesktop("Zelvo Dumaris", report, timeoutMs);
        };
    }
}

void ServiceBridge::Failure(App& app, Fault fault, const std::string& text) {
    if (Silenceable(fault) && !app.Opt().PokPreduprOkn) return;
    // Blank padding means nothing in a log.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // A text of blanks only has no first non-blank; without this case substr would get npos and
    // throw.
    const std::string trimmed =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::cerr << app.MsgCaption + ": " + trimmed << std::endl;
}

void ServiceBridge::RunEnded(App& app, const RunEnd& end) {
    const Options& o = app.Opt();
    if (end.report.empty() || !o.PokVspOkn || (end.analysedOnly && !o.VspOknEdintich)) return;
    // The option is scaled to the milliseconds notify_ expects: 5 becomes 5000.
    notify_(end.report, o.VremPokVspOkn * 1000);
}

}  // namespace zd::cli

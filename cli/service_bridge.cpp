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

bool ServiceBridge::MessageBox(const std::string& text, const std::string& caption, int,
                               Buttons buttons) {
    std::string line = caption + ": " + text;
    // The dialog's padding means nothing in a log.
    const auto first = line.find_first_not_of(' ', caption.size() + 2);
    const auto last = line.find_last_not_of(' ');
    if (first != std::string::npos) line = caption + ": " + line.substr(first, last - first + 1);
    std::cerr << line << std::endl;
    return buttons == Buttons::Ok;
}

void ServiceBridge::ReportQueued() {
    if (!app_) return;
    for (;;) {
        std::string report;
        {
            std::lock_guard lock(app_->listMutex);
            if (app_->LisVspOkn.empty()) return;
            report = std::move(app_->LisVspOkn.front());
            app_->LisVspOkn.pop_front();
        }
        notify_(report, app_->Opt().VremPokVspOkn * 1000);
    }
}

}  // namespace zd::cli

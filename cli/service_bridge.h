// The engine's bridge for the scheduler service: nobody to ask, faults written to stderr (the
// system journal, under systemd) and, when the popups are on, a finished run's report as a
// desktop notification.
#pragma once

#include <functional>
#include <string>

#include "core/app.h"

namespace zd::cli {

class ServiceBridge final : public Bridge {
  public:
    // notify shows a report; the desktop's notifications unless a test gives its own.
    using Notify = std::function<void(const std::string& report, int timeoutMs)>;
    explicit ServiceBridge(Notify notify = {});

    // A line "caption: text" on stderr; one the warnings-off option silences follows it.
    void Failure(App& app, Fault fault, const std::string& text) override;
    void RunEnded(App& app, const RunEnd& end) override;

  private:
    Notify notify_;
};

}  // namespace zd::cli

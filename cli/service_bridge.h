// The engine's bridge for the scheduler service: nobody to ask, a finished run reported on
// stdout (the system journal, under systemd) and, when the popups are on, as a desktop
// notification with the popup's text.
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

    // The run state whose popup queue it empties.
    void Attach(App& app) { app_ = &app; }

    // Written to stderr; a question is answered no, as nobody is there to answer it.
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void ReportQueued() override;

  private:
    App* app_ = nullptr;
    Notify notify_;
};

}  // namespace zd::cli

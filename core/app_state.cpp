#include "core/app_state.h"

#include <chrono>
#include <thread>

namespace zd {

void OtmetitIzmen(App& app) {
    app.run.DannyeIzmeneny = true;
}

void ZhdatMs(App& app, std::uint32_t ms) {
    const std::uint32_t start = app.clock.TickMs();
    while (true) {
        app.bridge.ProcessMessages();
        if (static_cast<std::uint32_t>(app.clock.TickMs() - start) >= ms) break;
        // The interface handles its events in batches; do not spin between them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace zd

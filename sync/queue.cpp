#include "sync/queue.h"

#include <algorithm>
#include <mutex>

namespace zd {

std::unique_ptr<AListZadan> UbratIzOcheredi(App& app, AListZadan* task) {
    std::lock_guard lock(app.listMutex);
    auto& q = app.LisZapusk;
    const auto it =
        std::find_if(q.begin(), q.end(), [&](const auto& p) { return p.get() == task; });
    if (it == q.end()) return nullptr;
    auto owned = std::move(*it);
    q.erase(it);
    return owned;
}

void OchistOchered(App& app) {
    std::lock_guard lock(app.listMutex);
    app.LisZapusk.clear();
}

}  // namespace zd

/*
 * Adds history entries to the shared list, fills in their final values and passes finished ones to
 * the optional journal. Each access to the list or to a listed entry holds listMutex.
 */
#include "core/history.h"

namespace zd {

PLisZadany DobavZadany(App& app, const std::string& text, const std::string& otkuda,
                       const std::string& kuda, std::int64_t size, TDateTime duration,
                       TDateTime start) {
    auto entry = std::make_shared<AListZadany>();
    entry->Puti = text;
    entry->Otkuda = otkuda;
    entry->Kuda = kuda;
    entry->Size = size;
    entry->Vrem = duration;
    entry->DT = start;
    {
        std::lock_guard lock(app.listMutex);
        app.LisZadany.push_back(entry);
    }
    return entry;
}

void ZavershZadany(App& app, const PLisZadany& entry, const std::string& text, std::int64_t size,
                   TDateTime duration) {
    {
        std::lock_guard lock(app.listMutex);
        entry->Puti = text;
        entry->Size = size;
        entry->Vrem = duration;
    }
    ZapisatZadany(app, entry);
}

void ZapisatZadany(App& app, const PLisZadany& entry) {
    if (!app.journal) return;
    AListZadany copy;
    {
        std::lock_guard lock(app.listMutex);
        // The journal callback gets a snapshot, so it runs without the lock while other threads
        // may still use the entry.
        copy = *entry;
    }
    app.journal(copy);
}

}  // namespace zd

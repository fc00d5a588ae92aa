/*
 * Feeds the journal's entries into app_.LisZadany and writes the window's own runs back through
 * the app_.journal callback. The constructor loads what is kept, then follows the file through a
 * notifier on the follower's descriptor.
 */
#include "tasks/history_journal_link.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace zd {

HistoryJournalLink::HistoryJournalLink(App& app, QtBridge& bridge, const std::string& folder,
                                       QObject* parent)
    : QObject(parent),
      app_(app),
      bridge_(bridge),
      journal_(folder),
      follower_(journal_),
      notifier_(new QSocketNotifier(follower_.Fd(), QSocketNotifier::Read, this)) {
    // Nothing is filtered here: a kept entry may carry this process's pid by reuse.
    Add(journal_.ReadAll(), false);
    connect(notifier_, &QSocketNotifier::activated, this, &HistoryJournalLink::ReadNew);
    app_.journal = [this](const AListZadany& e) {
        if (!journal_.Append(e)) qWarning("%s: %s", journal_.Path().c_str(), std::strerror(errno));
    };
}

HistoryJournalLink::~HistoryJournalLink() {
    // The callback captures this, so it must go before the journal does.
    app_.journal = nullptr;
}

void HistoryJournalLink::Add(ChtenieZhurnala read, bool othersOnly) {
    for (const std::string& w : read.warnings)
        qWarning("%s", w.c_str());
    const long self = static_cast<long>(::getpid());
    PLisZadany last;
    for (ZapisZhurnala& z : read.entries) {
        if (othersOnly && z.pid == self) continue;  // already in the list
        last = std::make_shared<AListZadany>(std::move(z.entry));
        // Held for one entry and released before HistoryAdded, since the history model's reads
        // take this lock too.
        std::lock_guard lock(app_.listMutex);
        app_.LisZadany.push_back(last);
    }
    // The list follows its length; the user's selection stays where it is.
    if (last) bridge_.HistoryAdded(last, true);
}

void HistoryJournalLink::ReadNew() {
    Add(follower_.ReadNew(), true);
}

}  // namespace zd

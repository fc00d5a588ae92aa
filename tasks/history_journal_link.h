// The window's side of the history journal: the runs kept there start the history list, the
// window's own runs are written to it, and the runs other processes write (the scheduler
// service, zelvo-sync) join the list as they finish.
#pragma once

#include <QObject>
#include <string>

#include "core/app.h"
#include "platform/history_journal.h"
#include "ui/qt_bridge.h"

class QSocketNotifier;

namespace zd {

class HistoryJournalLink final : public QObject {
    Q_OBJECT
  public:
    HistoryJournalLink(App& app, QtBridge& bridge, const std::string& folder,
                       QObject* parent = nullptr);
    ~HistoryJournalLink() override;

  private:
    // Entries of another process appended to the history, or all of them at start.
    void Add(ChtenieZhurnala read, bool othersOnly);
    void ReadNew();

    App& app_;
    QtBridge& bridge_;
    HistoryJournal journal_;
    JournalFollower follower_;
    QSocketNotifier* notifier_;
};

}  // namespace zd

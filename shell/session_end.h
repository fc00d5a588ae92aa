// The end of the desktop session: the session manager asks the program to save its data before
// logout, and a shutdown (or `kill`) ends it with SIGTERM. Both come to the interface's thread
// as signals of this object; the program saves without a question, as its close timer does.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace zd {

class SessionEnd final : public QObject {
    Q_OBJECT
  public:
    // One at a time: it takes over SIGTERM until it is destroyed.
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

  signals:
    // The session manager wants the data saved; the session may still go on.
    void saveRequested();
    // SIGTERM arrived: save and end.
    void terminated();

  private:
    void ReadSignal();

    int fds_[2] = {-1, -1};  // written by the signal handler, read here
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zd

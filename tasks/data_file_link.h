// The open window follows its data file: when another program saves it (the scheduler service
// took a one-off task out after its run), the task list takes that in, and the window's own
// unsaved changes stay (FollowTasksOnDisk). The window's options are its own: a save of
// another program does not change them.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/data_file_watch.h"
#include "sync/tasks_on_disk.h"

class QSocketNotifier;

namespace zd {

class DataFileLink final : public QObject {
    Q_OBJECT
  public:
    // The list was just read from the data file. change wraps each change of the list (the
    // task page keeps its selection on the same tasks).
    using Change = std::function<void(const std::function<void()>& change)>;
    DataFileLink(App& app, const std::string& dataFile, Change wrap, QObject* parent = nullptr);

  private:
    void Saved();

    App& app_;
    std::string dataFile_;
    Change wrap_;
    DataFileWatch watch_;
    std::vector<TaskOnDisk> onDisk_;  // as this window last read the file
    QSocketNotifier* notifier_;
};

}  // namespace zd

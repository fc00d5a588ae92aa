#include "tasks/data_file_link.h"

#include <QSocketNotifier>

#include "platform/data_file_load.h"

namespace zd {

DataFileLink::DataFileLink(App& app, const std::string& dataFile, Change wrap, QObject* parent)
    : QObject(parent),
      app_(app),
      dataFile_(dataFile),
      wrap_(std::move(wrap)),
      watch_(dataFile),
      onDisk_(TasksOnDisk(app.LisZadan)),
      notifier_(new QSocketNotifier(watch_.Fd(), QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &DataFileLink::Saved);
}

void DataFileLink::Saved() {
    if (!watch_.Saved()) return;
    // The file's options and form state are read into a state of their own and dropped.
    App file(app_.bridge, app_.clock, app_.fs);
    std::string error;
    if (!LoadDataFile(file, dataFile_, error)) {
        qWarning("%s: %s", dataFile_.c_str(), error.c_str());
        return;
    }
    std::vector<TaskOnDisk> now = TasksOnDisk(file.LisZadan);
    // A save that changed no task (the options, or the window's own save read once more).
    if (now == onDisk_) return;
    wrap_([&] { FollowTasksOnDisk(app_, std::move(file.LisZadan), onDisk_); });
    onDisk_ = std::move(now);
}

}  // namespace zd

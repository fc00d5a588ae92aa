// The panes' volumes as they come and go: the mount table is read again whenever the kernel
// says it changed (POLLPRI on /proc/self/mountinfo).
#pragma once

#include <QObject>
#include <set>
#include <string>
#include <vector>

#include "browser/monitor/volume_roots.h"

class QSocketNotifier;

namespace zd {

class VolumeWatch final : public QObject {
    Q_OBJECT
  public:
    explicit VolumeWatch(RootSources sources, QObject* parent = nullptr);
    ~VolumeWatch() override;

    const std::vector<PaneRoot>& Roots() const { return roots_; }
    // Every mount point, shown as a root or not.
    const std::set<std::string>& MountPoints() const { return mountPoints_; }
    // Reads the sources again and tells of every root that appeared or went, however many
    // changed at once.
    void Reread();

  signals:
    void rootAdded(const zd::PaneRoot& root);
    void rootRemoved(const std::string& path);

  private:
    void Read();

    RootSources sources_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<PaneRoot> roots_;
    std::set<std::string> mountPoints_;
};

}  // namespace zd

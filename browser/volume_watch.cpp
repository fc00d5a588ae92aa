/*
 * Keeps the root list current: the constructor reads it and arms a notifier on the mount table,
 * and each notification drains the table and calls Reread, which signals the differences.
 */
#include "browser/volume_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>

#include "platform/mounts.h"

namespace zd {

VolumeWatch::VolumeWatch(RootSources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
    Read();
    fd_ = ::open(sources_.mountinfo.c_str(), O_RDONLY | O_CLOEXEC);
    // Without the table the list from Read still stands, but changes show only when Reread is
    // called.
    if (fd_ < 0) return;
    char sink[4096];
    while (::read(fd_, sink, sizeof sink) > 0) {
    }
    // The kernel raises an exceptional condition on the table after every mount or unmount;
    // it stays raised until the table has been read again from the start.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[4096];
        ::lseek(fd_, 0, SEEK_SET);
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
        Reread();
    });
}

VolumeWatch::~VolumeWatch() {
    // The notifier goes before its descriptor is closed, or it would watch a closed one.
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

void VolumeWatch::Read() {
    roots_ = ListRoots(sources_);
    mountPoints_.clear();
    for (const MountEntry& m : ReadMounts(sources_.mountinfo))
        mountPoints_.insert(m.mountPoint);
}

void VolumeWatch::Reread() {
    const std::vector<PaneRoot> before = roots_;
    Read();
    const auto in = [](const std::vector<PaneRoot>& list, const PaneRoot& r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    // Removals go first: a root whose caption or kind changed counts as both, and its path is
    // dropped before it returns.
    for (const PaneRoot& r : before)
        if (!in(roots_, r)) emit rootRemoved(r.path);
    for (const PaneRoot& r : roots_)
        if (!in(before, r)) emit rootAdded(r);
}

}  // namespace zd

#include "platform/data_file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace zd {

DataFileWatch::DataFileWatch(const std::string& dataFile)
    : name_(posix::LastComponent(dataFile)), fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    const std::string parent = posix::ParentOf(dataFile);
    const std::string folder = parent.empty() ? "." : parent;
    // A folder that is not there gives no watch: the file is then read at start only.
    if (fd_)
        ::inotify_add_watch(fd_.get(), folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
}

bool DataFileWatch::Saved() {
    bool saved = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buf, sizeof buf);
        if (n <= 0) return saved;
        for (ssize_t i = 0; i < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
            if (ev->len > 0 && name_ == ev->name) saved = true;
            i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
}

}  // namespace zd

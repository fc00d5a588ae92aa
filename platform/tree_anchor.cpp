/*
 * Keeps folders open and reaches what lies below them from their descriptors. Hold enters an
 * anchor in a process-wide list, Covering picks the closest one for a path, and Folder opens a
 * subfolder through OpenBeneath and remembers it for the calling thread. The list has its own
 * shared mutex, the remembered folders one mutex per anchor. A thread that removed or renamed a
 * folder must call Forget, or Folder may hand it the old descriptor again.
 */
#include "platform/tree_anchor.h"

#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <shared_mutex>
#include <string>

namespace zd {

namespace {

using posix::UniqueFd;

// O_PATH gives a descriptor for look-ups only, so the folder needs no read permission.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// Threads that remember a folder below one held folder; the oldest is dropped beyond this.
constexpr std::size_t kRememberedThreads = 32;

// Every held folder, for the path look-ups of all threads.
struct Registry {
    std::shared_mutex mutex;
    // Bare pointers, so the list keeps no anchor alive; the destructor takes each one out.
    std::vector<TreeAnchor*> anchors;
    std::atomic<std::size_t> count{0};  // read without the lock: most processes hold nothing
};

Registry& Held() {
    static Registry registry;
    return registry;
}

bool Covers(std::string_view folder, std::string_view path) {
    if (!path.starts_with(folder)) return false;
    // The character after the prefix must end a component: "/a/b" covers "/a/b/c" but not "/a/bc".
    // A folder ending in '/' is the root, where the slash is already part of the prefix.
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// What rel names below dirFd, one component at a time, for kernels without openat2 and for
// paths longer than it takes whole. ".." never leads out.
UniqueFd OpenStepByStep(int dirFd, std::string_view rel, int flags, int& err) {
    UniqueFd folder;
    int at = dirFd;
    std::size_t i = 0;
    const std::size_t last = rel.rfind('/');
    // Opens the folders before the last slash; for "a/b/c" these are a and b, and c is left for
    // the final open.
    for (; last != std::string_view::npos && i <= last;) {
        const std::size_t slash = std::min(rel.find('/', i), last);
        const std::string part(rel.substr(i, slash - i));
        i = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The errno openat2 gives for a path that leaves the folder. Here even "a/../b" is
            // refused, although it would stay inside.
            err = EXDEV;
            return {};
        }
        UniqueFd next(::openat(at, part.c_str(), kFolderFlags | O_NOFOLLOW));
        if (!next) {
            err = errno;
            return {};
        }
        // The previous folder is closed only now, after the next one was opened from it.
        folder = std::move(next);
        at = folder.get();
    }
    const std::string name(rel.substr(i));
    if (name == "..") {
        err = EXDEV;
        return {};
    }
    // An empty name, from an empty rel or one ending in '/', opens the folder reached so far.
    UniqueFd fd(::openat(at, name.empty() ? "." : name.c_str(), flags | O_NOFOLLOW));
    if (!fd) err = errno;
    return fd;
}

}  // namespace

UniqueFd OpenBeneath(int dirFd, std::string_view rel, int flags, int& err) {
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        const std::string path(rel);
        open_how how{};
        // Through unsigned first, so that a set top bit is not sign-extended into the 64-bit
        // field; openat2 rejects unknown flag bits.
        how.flags = static_cast<__u64>(static_cast<unsigned>(flags | O_CLOEXEC));
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd;
        int attempts = 0;
        do {
            fd = ::syscall(SYS_openat2, dirFd, path.c_str(), &how, sizeof how);
        } while (fd < 0 && errno == EAGAIN && ++attempts < 8);  // a rename raced the look-up
        if (fd >= 0) return UniqueFd(static_cast<int>(fd));
        if (errno == ENOSYS || errno == EPERM) {  // EPERM: a seccomp filter that refuses it
            // Remembered for the whole process, so later calls skip openat2; a path that is too
            // long sends just its own call to the fallback.
            noOpenat2.store(true, std::memory_order_relaxed);
        } else if (errno != ENAMETOOLONG) {
            err = errno;
            return {};
        }
    }
    return OpenStepByStep(dirFd, rel, flags | O_CLOEXEC, err);
}

TreeAnchor::TreeAnchor(std::string path, UniqueFd fd)
    : path_(std::move(path)), fd_(std::move(fd)) {}

std::shared_ptr<TreeAnchor> TreeAnchor::Hold(const std::string& folder) {
    std::string path(posix::TrimTrailingSlashes(folder));
    if (path.empty() || path[0] != '/') return nullptr;
    UniqueFd fd(::open(path.c_str(), kFolderFlags));
    if (!fd) return nullptr;
    std::shared_ptr<TreeAnchor> anchor(new TreeAnchor(std::move(path), std::move(fd)));
    Registry& r = Held();
    std::unique_lock lock(r.mutex);
    r.anchors.push_back(anchor.get());
    r.count.store(r.anchors.size(), std::memory_order_release);
    return anchor;
}

std::shared_ptr<TreeAnchor> TreeAnchor::HoldReal(const std::string& folder) {
    auto anchor = Hold(folder);
    if (!anchor) return nullptr;
    // The kernel names the folder the descriptor really holds.
    const std::string link = "/proc/self/fd/" + std::to_string(anchor->fd());
    std::string real(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), real.data(), real.size());
    // readlink adds no terminator, so n sets the length. A symlink on the way makes the two paths
    // differ, and returning null lets go of the anchor.
    if (n <= 0 || std::string_view(real.data(), static_cast<std::size_t>(n)) != anchor->path())
        return nullptr;
    return anchor;
}

TreeAnchor::~TreeAnchor() {
    Registry& r = Held();
    // By now weak_from_this().lock() fails for this anchor, but Covering may still be reading its
    // path under the shared lock; waiting here keeps the object's memory valid until it is done.
    std::unique_lock lock(r.mutex);
    std::erase(r.anchors, this);
    r.count.store(r.anchors.size(), std::memory_order_release);
}

std::shared_ptr<TreeAnchor> TreeAnchor::Covering(std::string_view path) {
    Registry& r = Held();
    if (r.count.load(std::memory_order_acquire) == 0) return nullptr;
    path = posix::TrimTrailingSlashes(path);
    std::shared_lock lock(r.mutex);
    std::shared_ptr<TreeAnchor> best;
    for (TreeAnchor* a : r.anchors) {
        // The longest path wins: with "/a" and "/a/b" held, "/a/b/c" gets "/a/b".
        if (!Covers(a->path_, path) || (best && best->path_.size() >= a->path_.size())) continue;
        // One that is going away (its last owner let go) is skipped.
        if (auto alive = a->weak_from_this().lock()) best = std::move(alive);
    }
    return best;
}

std::shared_ptr<const UniqueFd> TreeAnchor::Folder(std::string_view rel, int& err) {
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard lock(rememberedMutex_);
        for (const Remembered& r : remembered_)
            if (r.thread == self && r.rel == rel) return r.fd;
    }
    // Opened without the mutex, so a slow look-up does not hold up other threads. No other thread
    // adds an entry under this thread's id, so none can appear in between.
    UniqueFd opened = OpenBeneath(fd_.get(), rel, kFolderFlags, err);
    if (!opened) return nullptr;
    // Shared, so a caller's descriptor stays open after its entry is replaced, dropped or
    // forgotten.
    auto fd = std::make_shared<const UniqueFd>(std::move(opened));
    std::lock_guard lock(rememberedMutex_);
    const auto mine = std::find_if(remembered_.begin(), remembered_.end(),
                                   [&](const Remembered& r) { return r.thread == self; });
    if (mine != remembered_.end()) {
        mine->rel = rel;
        mine->fd = fd;
    } else {
        // The front entry is the thread that was added first; replacing a folder in place does not
        // move its entry back.
        if (remembered_.size() >= kRememberedThreads) remembered_.erase(remembered_.begin());
        remembered_.push_back({self, std::string(rel), fd});
    }
    return fd;
}

void TreeAnchor::Forget() {
    const auto self = std::this_thread::get_id();
    std::lock_guard lock(rememberedMutex_);
    // Other threads keep their entries, so each thread has to forget its own.
    std::erase_if(remembered_, [&](const Remembered& r) { return r.thread == self; });
}

}  // namespace zd

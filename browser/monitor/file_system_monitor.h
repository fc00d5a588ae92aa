// Watches folders for changes on one inotify descriptor and tells registered handlers. Handlers
// never run on the monitor's worker thread: every notification is handed to the owner's post
// function, which runs it on the owner's thread (the desktop program's event loop, a test's
// own queue).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zd {

// fcRescan: changes under the path were lost (the kernel's event queue overflowed); whoever
// shows that folder lists it again.
enum class TFileChangeType { fcAdded, fcRemoved, fcModified, fcRenamedOld, fcRenamedNew, fcRescan };

class IFileSystemMonitor;

// A method bound to an object; equal when both are the same. Make one with Bind.
struct TMonitorChangeHandler {
    using Method = void (*)(void* object, IFileSystemMonitor& sender, const std::string& path,
                            TFileChangeType change);
    void* object = nullptr;
    Method method = nullptr;

    template <class T, void (T::*M)(IFileSystemMonitor&, const std::string&, TFileChangeType)>
    static TMonitorChangeHandler Bind(T* object) {
        return {object, [](void* o, IFileSystemMonitor& s, const std::string& p,
                           TFileChangeType c) { (static_cast<T*>(o)->*M)(s, p, c); }};
    }
    bool Empty() const { return method == nullptr; }
    bool operator==(const TMonitorChangeHandler&) const = default;
};

enum TMonitorFilter : std::uint8_t {
    mfFileName,
    mfDirName,
    mfAttributes,
    mfSize,
    mfLastWrite,
    mfLastAccess,
    mfCreation,
    mfSecurity
};
// A set of TMonitorFilter: bit n stands for member n.
using TMonitorFilters = std::uint8_t;
constexpr TMonitorFilters Filters(std::initializer_list<TMonitorFilter> members) {
    TMonitorFilters set = 0;
    for (TMonitorFilter m : members)
        set = static_cast<TMonitorFilters>(set | (1u << m));
    return set;
}
// The system flags of a filter set: bits 0 to 6 keep their values, bit 7 becomes 0x100.
std::uint32_t FiltersToNotifyFilter(TMonitorFilters filters);
// The inotify events that stand for those flags.
std::uint32_t NotifyFilterToMask(std::uint32_t notifyFilter);

// Absolute, without trailing "/" ("/" stays "/"); the current folder resolves a relative path.
std::string NormalizePath(const std::string& path);

// Shared by every monitor of the process; each construction sets it to 65536.
inline std::atomic<std::uint32_t> BufferSize{65536};

class IFileSystemMonitor {
  public:
    virtual ~IFileSystemMonitor() = default;
    virtual std::uint32_t GetBufferSize() const = 0;
    // Clamped up to the size of one event with the longest name.
    virtual void SetBufferSize(std::uint32_t value) = 0;
    virtual bool AddDirectory(const std::string& folder, bool watchSubtree,
                              TMonitorChangeHandler handler, TMonitorFilters filters) = 0;
    virtual bool AddFile(const std::string& file, TMonitorFilters filters,
                         TMonitorChangeHandler handler) = 0;
    virtual bool RemoveDirectory(const std::string& folder, TMonitorChangeHandler handler) = 0;
    virtual bool RemoveFile(const std::string& file, TMonitorChangeHandler handler) = 0;
    virtual bool IsActive() const = 0;
};

class TFileSystemMonitor final : public IFileSystemMonitor {
  public:
    // Runs a call on the owner's thread, later; never waits for it.
    using Post = std::function<void(std::function<void()>)>;
    // inotify_add_watch, replaceable so that tests can make it fail.
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    explicit TFileSystemMonitor(Post post, AddWatch addWatch = {});
    ~TFileSystemMonitor() override;
    TFileSystemMonitor(const TFileSystemMonitor&) = delete;
    TFileSystemMonitor& operator=(const TFileSystemMonitor&) = delete;

    std::uint32_t GetBufferSize() const override;
    void SetBufferSize(std::uint32_t value) override;
    bool AddDirectory(const std::string& folder, bool watchSubtree, TMonitorChangeHandler handler,
                      TMonitorFilters filters) override;
    bool AddFile(const std::string& file, TMonitorFilters filters,
                 TMonitorChangeHandler handler) override;
    bool RemoveDirectory(const std::string& folder, TMonitorChangeHandler handler) override;
    bool RemoveFile(const std::string& file, TMonitorChangeHandler handler) override;
    bool IsActive() const override;

    class Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace zd

/*
 * Wraps the real file system and makes chosen copies and removals fail on demand. Requests are
 * stored under a mutex; CopyFile numbers each copy, moves a matching fault into thread-local
 * variables and runs the real copy, whose hooks then return the errno. Removal faults are matched
 * by name in OnRemove instead.
 */
#include "platform/faulty_filesystem.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/posix_util.h"

namespace zd {
namespace {

// The fault of the copy running on this thread, if it has one.
thread_local std::optional<FaultyFileSystem::CopyStep> t_step;
// This and the count below mean something only while t_step is set.
thread_local int t_err = 0;
thread_local int t_times = 0;

// The errno this thread's copy must fail with at `step`, as many times as asked.
int TakeArmed(FaultyFileSystem::CopyStep step) {
    // An empty t_step equals no step, so a copy without a fault passes. With times 2, the first
    // two arrivals fail and the third succeeds.
    if (t_step != step) return 0;
    if (--t_times == 0) t_step.reset();
    return t_err;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void FaultyFileSystem::FailCopy(int nth, CopyStep step, int err, int times) {
    std::lock_guard lock(mutex_);
    // Stored as an absolute number: after 4 copies, nth 1 becomes copy 5.
    copyFaults_.push_back({copies_ + nth, step, err, times});
}

void FaultyFileSystem::RefuseRemoval(std::string name) {
    std::lock_guard lock(mutex_);
    refused_.push_back(std::move(name));
}

void FaultyFileSystem::RefuseRemovalOnce(std::string name) {
    std::lock_guard lock(mutex_);
    refusedOnce_.push_back(std::move(name));
}

void FaultyFileSystem::VanishBeforeCopy(std::string name) {
    std::lock_guard lock(mutex_);
    vanishing_.push_back(std::move(name));
}

void FaultyFileSystem::Clear() {
    // The copy counter runs on, so later requests still count from the latest copy.
    std::lock_guard lock(mutex_);
    copyFaults_.clear();
    refused_.clear();
    refusedOnce_.clear();
    vanishing_.clear();
}

OpResult FaultyFileSystem::CopyFile(const std::string& source, const std::string& target,
                                    const CopyOptions& options) {
    {
        std::lock_guard lock(mutex_);
        const int number = ++copies_;
        const auto fault = std::find_if(copyFaults_.begin(), copyFaults_.end(),
                                        [&](const CopyFault& f) { return f.copyNumber == number; });
        t_step.reset();
        if (fault != copyFaults_.end()) {
            t_step = fault->step;
            t_err = fault->err;
            t_times = fault->times;
        }
        // Unlinked before the real copy opens it, so that open finds nothing.
        if (Contains(vanishing_, posix::LastComponent(source))) ::unlink(source.c_str());
    }
    OpResult result = LinuxFileSystem::CopyFile(source, target, options);
    // A fault whose step was never reached must not outlive its copy.
    t_step.reset();
    return result;
}

int FaultyFileSystem::OnCopyChunk(const std::string&, std::int64_t) {
    return TakeArmed(CopyStep::Write);
}

int FaultyFileSystem::OnCopyRename(const std::string&) {
    return TakeArmed(CopyStep::Rename);
}

int FaultyFileSystem::OnRemove(std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto once = std::find(refusedOnce_.begin(), refusedOnce_.end(), name);
    if (once != refusedOnce_.end()) {
        // Each request is used up by one refusal, so the same name asked for twice is refused
        // twice.
        refusedOnce_.erase(once);
        return EACCES;
    }
    return Contains(refused_, name) ? EACCES : 0;
}

}  // namespace zd

// The real file system with failures on request, for the failures that cannot be provoked on
// a real disk by a process running as root: a full disk part-way through a copy, a refused
// deletion, a source that vanished after the scan, a failed final rename, a slow mount's
// EINTR, EAGAIN or ESTALE.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux_filesystem.h"

namespace zd {

class FaultyFileSystem : public LinuxFileSystem {
  public:
    enum class CopyStep {
        Write,   // after the first chunk has landed in the temporary file (non-empty sources)
        Rename,  // the final rename over the target
    };

    // Makes the nth copy from now (1 = the next one) fail at `step` with errno `err`, the
    // first `times` times the copy comes there (a slow mount's EAGAIN or ESTALE is tried
    // again).
    void FailCopy(int nth, CopyStep step, int err, int times = 1);
    // Refuses with EACCES to remove entries of this name: DeleteFile, DeleteTree (at any depth;
    // everything above such an entry stays too) and MoveToTrash.
    void RefuseRemoval(std::string name);
    // The same, for the first attempt only.
    void RefuseRemovalOnce(std::string name);
    // Deletes the source of a copy whose last component is `name` just before copying it.
    void VanishBeforeCopy(std::string name);
    // Forgets every fault asked for.
    void Clear();

    OpResult CopyFile(const std::string& source, const std::string& target,
                      const CopyOptions& options) override;

  protected:
    int OnCopyChunk(const std::string& target, std::int64_t bytesSoFar) override;
    int OnCopyRename(const std::string& target) override;
    int OnRemove(std::string_view name) override;

  private:
    struct CopyFault {
        int copyNumber;
        CopyStep step;
        int err;
        int times;
    };

    mutable std::mutex mutex_;
    int copies_ = 0;
    std::vector<CopyFault> copyFaults_;
    std::vector<std::string> refused_;
    std::vector<std::string> refusedOnce_;
    std::vector<std::string> vanishing_;
};

}  // namespace zd

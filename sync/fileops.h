// The file operations behind the applying walks, and the progress count after each file.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/app.h"
#include "core/filesystem.h"
#include "core/run_thread.h"

namespace zd {

// Files of this many bytes or more are copied by a TThread_CopyFile.
inline constexpr std::int64_t kBigFile = 10000000;

// Keeps a failed operation in the task's failure list (when a task is given).
void ZapisatSboi(QueuedRun* task, const std::string& path, const OpResult& r);
// Keeps a failed copy in the task's failure list under the path its failed step acted on: the
// source when it could not be read, the target otherwise.
void RecordCopyFailure(QueuedRun* task, const std::string& source, const std::string& target,
                       const OpResult& r);
// How the run copies a file: another name of a file it copied already becomes a link.
CopyOptions RunCopyOptions(const QueuedRun& task);

// Copies a new file below the big-file size from S to F (both ending in '/'); true when a
// copy was made. In copy-only-files mode a name already taken in F by another file is
// stored under the first free numbered name.
bool CopyFail(App& app, QueuedRun& task, const std::string& s, const std::string& f,
              const AListFiles& e);
bool UdalvKorzinu(App& app, const std::string& path, QueuedRun* task = nullptr);
// Deletes a file, into the trash when UdalvKorzin is set; true when it is gone.
bool UdalitFail(App& app, const std::string& path, QueuedRun& task);
bool UdalPapku(App& app, const std::string& path, QueuedRun* task = nullptr);
// Makes sure the folder exists; a new folder takes model's attributes and is announced.
void SozdatPapku(App& app, const std::string& path, bool refresh, const std::string& model,
                 QueuedRun* task = nullptr);
void KopirAtrib(App& app, const std::string& from, const std::string& to);
void ObnovProgress(App& app, std::int64_t bytes);

// What a copied file counts as in the task's totals (ctscz).
enum class CopyKind : std::uint8_t { Uncounted = 0, New = 1, Changed = 2 };

// Copies one big file in a thread of its own; cancelled between chunks when the run stops.
// A cancelled copy takes the file's size off RazmerVsego and leaves the target as it was.
class TThread_CopyFile {
  public:
    TThread_CopyFile(App& app, std::string otcfz, std::string kdcfz, const AListFiles& azfoz,
                     QueuedRun& azzadanz, CopyKind ctscz);
    ~TThread_CopyFile();
    TThread_CopyFile(const TThread_CopyFile&) = delete;
    TThread_CopyFile& operator=(const TThread_CopyFile&) = delete;

    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Waits for the end while the interface keeps running (its messages handled every
    // 20 ms); returns as soon as the copy ends, and throws what the copy threw.
    void Wait();

  private:
    // The copy, on the thread (or, when the system gives none, on the walk's own).
    void Copy();
    void Run();
    void End();
    void ReportBytes(std::chrono::steady_clock::time_point& last);

    App& app_;
    const std::string otcfz_;
    const std::string kdcfz_;
    const AListFiles& azfoz_;
    QueuedRun& azzadanz_;
    const CopyKind ctscz_;
    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> copied_{0};  // bytes of the file copied so far
    std::int64_t reported_ = 0;            // of those, added to the progress already
    std::mutex doneMutex_;
    std::condition_variable doneCv_;
    RunThread thread_;  // last: it goes (and is waited for) before the rest
};

}  // namespace zd

// The three records that the whole program shares, and the lists that own them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/compact_name.h"
#include "core/datetime.h"
#include "core/fs_traits.h"

namespace zd {

struct AListFiles;
// A folder's entries in scan order. A folder entry owns the list of its children.
using SpisokFiles = std::vector<AListFiles>;
using PLisFiles = AListFiles*;

// The Size of a folder entry that a run leaves alone with everything in it: a folder that could
// not be listed completely, or another file system mounted inside a destination copy.
inline constexpr std::int64_t kNetronuta = -2;

// The one pointer an entry owns: the children of a folder, or the source path of a file of the
// flat list (see AListFiles::Path); never both. Read as the children it behaves like a
// std::unique_ptr<SpisokFiles>, null when it holds a path. The lowest bit of the pointer tells
// the two apart, so what is freed does not depend on the entry's Size.
class ChildrenOrPath {
  public:
    ChildrenOrPath() noexcept = default;
    ChildrenOrPath(ChildrenOrPath&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
    ChildrenOrPath& operator=(ChildrenOrPath&& o) noexcept {
        if (this != &o) {
            reset();
            bits_ = std::exchange(o.bits_, 0);
        }
        return *this;
    }
    ChildrenOrPath& operator=(std::unique_ptr<SpisokFiles> children) noexcept {
        reset();
        bits_ = reinterpret_cast<std::uintptr_t>(children.release());
        return *this;
    }
    ~ChildrenOrPath() { reset(); }

    SpisokFiles* get() const noexcept {
        return bits_ & kPath ? nullptr : reinterpret_cast<SpisokFiles*>(bits_);
    }
    SpisokFiles& operator*() const noexcept { return *get(); }
    SpisokFiles* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

  private:
    friend struct AListFiles;
    static constexpr std::uintptr_t kPath = 1;

    const std::string* HeldPath() const noexcept {
        return bits_ & kPath ? reinterpret_cast<const std::string*>(bits_ & ~kPath) : nullptr;
    }
    void HoldPath(std::string path) {
        auto owned = std::make_unique<std::string>(std::move(path));
        reset();
        bits_ = reinterpret_cast<std::uintptr_t>(owned.release()) | kPath;
    }
    void reset() noexcept;

    std::uintptr_t bits_ = 0;
};

// One entry of a scanned tree or of the flat file list.
struct AListFiles {
    CompactName Name;  // file or folder name; in the flat list the name it is stored under
    // Last-write time on the two-second grid (see DosGridKey); entries compare by it.
    std::int64_t Mtime = 0;
    std::int64_t Size = -1;  // -1 marks a folder
    ChildrenOrPath Papka;    // children of a folder, null for a file

    bool IsFolder() const { return Size < 0; }
    bool Netronuta() const { return Size == kNetronuta; }
    // The last-write time as a local TDateTime, for display.
    TDateTime DT() const { return DosGridLocal(Mtime); }
    // Empty in trees; the full source path in the flat list, whose entries are files.
    const std::string& Path() const {
        static const std::string kNone;
        const std::string* path = Papka.HeldPath();
        return path ? *path : kNone;
    }
    void SetPath(std::string path) { Papka.HoldPath(std::move(path)); }
};

inline void ChildrenOrPath::reset() noexcept {
    static_assert(alignof(std::string) > kPath && alignof(SpisokFiles) > kPath);
    if (const std::string* path = HeldPath())
        delete path;
    else
        delete get();
    bits_ = 0;
}

// A tree holds hundreds of thousands of entries: a name of 16 bytes, two numbers, one pointer.
static_assert(sizeof(void*) != 8 || sizeof(AListFiles) == 40);

// One file operation of a run that failed: which path, what was attempted, why.
struct FailedOp {
    std::string path;
    std::string op;
    std::string error;
};
using SpisokSboev = std::vector<FailedOp>;

// What a run does to one entry of the destination copy.
enum class Deistvie : std::uint8_t { Udalit, Dobavit, Zamenit };  // delete, add, replace

// One entry of a task's plan: what the counting walks found for the run to do. The entries
// point into the task's trees and live as long as they do.
struct PunktPlana {
    Deistvie act;
    std::uint32_t folder;      // the plan's destination folder the entry goes in or comes from
    const AListFiles* entry;   // in LisK for a deletion, in the source list otherwise
    const AListFiles* target;  // the entry a replacement overwrites, else null
};

// A task's plan: its entries in the order of the walks, and their destination folders (relative
// to the destination copy, to Kuda in copy-only mode), each kept once for the entries in a row
// that share it: a path per entry would cost more than the entry itself.
class PlanZadan {
  public:
    void Add(Deistvie act, const std::string& folder, const AListFiles& entry,
             const AListFiles* target = nullptr);
    // The entry's destination path: its folder, a slash, its name (no slash at the top).
    std::string Path(const PunktPlana& p) const;
    // Whether Path(a) < Path(b), without building them.
    bool PathLess(const PunktPlana& a, const PunktPlana& b) const;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const PunktPlana& operator[](std::size_t i) const { return items_[i]; }
    std::vector<PunktPlana>::const_iterator begin() const { return items_.begin(); }
    std::vector<PunktPlana>::const_iterator end() const { return items_.end(); }
    void clear() {
        items_ = {};
        folders_ = {};
    }
    // The memory it holds, in bytes.
    std::size_t Bytes() const;

  private:
    std::vector<PunktPlana> items_;
    std::vector<std::string> folders_;
};

struct AListZadan;
struct AListZadany;
using PLisZadan = AListZadan*;
class FolderLock;
class HardLinks;
class TreeAnchor;

// What the user set for a task: what the data file stores and the task editor edits. A run
// works with its own copy of it (QueuedRun).
struct TaskSettings {
    std::string Otkuda;  // source folder, as the user entered it
    // Destination folder: a run mirrors Otkuda into Kuda/<last component of Otkuda>, the
    // destination copy (into Kuda itself in copy-only-files mode).
    std::string Kuda;
    std::string Prim;    // the user's note
    TDateTime Time = 0;  // time of day of the schedule (a fraction of a day)
    // The day of a one-off task (whole days of a TDateTime) when 10000 or more; smaller (0 as a
    // rule) means the task repeats on the weekdays of DnNedel.
    std::int32_t Date = 0;
    std::array<bool, 7> DnNedel{};  // weekdays of a repeating task, Monday first
    bool NaPause = false;           // paused: the scheduler does not start it

    // Kept beside the data file, not in it (a data file of an older program stays as it was).
    // Patterns in gitignore syntax, relative to the source: what the task leaves out of the
    // mirror, on top of the global list.
    std::vector<std::string> excludePatterns;
    // Whether excluded entries found in the destination copy are deleted (by default they are
    // left alone and not counted as extra).
    bool deleteExcluded = false;
    // Days a replaced or deleted file of the copy is kept in the versions folder; 0: not kept.
    std::int32_t keepVersionsDays = 0;
    // Megabytes the versions of this copy may take before the oldest go early; 0: no limit.
    std::int64_t versionsCapMb = 0;

    bool HasDate() const { return Date > 9999; }
    bool operator==(const TaskSettings&) const = default;
};

// A configured task (an element of LisZadan): its settings and what the task list and the
// scheduler keep about it between runs.
struct AListZadan : TaskSettings {
    double Ostal = 0;  // days left until the next due time; negative once it has passed
    // The last measured sizes of the source and of the destination copy in bytes; -1 when not
    // measured yet or when the last pre-check failed on that side.
    std::int64_t SizeO = -1;
    std::int64_t SizeK = -1;
    // Already taken into a run for its current due time: the scheduler does not queue it again
    // until the next due time is less than a minute away.
    bool BilZadan = false;
    bool RedTimZ = false;  // marked for "edit the task as ..."
};

// The folders a run works on: the task's paths after NormalPath, each followed through its
// symlinks where the source, Kuda or the destination copy itself is one (never inside them).
struct PutiZadachi {
    std::string otkuda;
    std::string kuda;
    std::string kopiya;  // the destination copy
};

// Why the pre-checks, or the start of an analysis, refuse a run.
enum class CheckFailure : std::uint8_t {
    None,
    SourceNotAbsolute,  // Otkuda is no absolute path
    DestNotAbsolute,    // Kuda is no absolute path
    NoFreeSpace,        // Kuda's volume has no free space at all
    SourceMissing,      // the source is no folder, or cannot be listed or held open
    CopyNests,          // the copy is the source, lies inside it or holds it
    SourceEmpty,        // the source is empty while its copy is not (a drive not mounted?)
    DriveNotMounted,    // the drive the copy was written to last time is not there
    OtherDrive,         // the copy would land on another drive than last time
    NotEnoughSpace,     // less free space than the source holds, with a margin
    CopyNotMade,        // the destination copy could not be made or held open
    CopyBusy,           // another run holds the destination copy
};

// What the pre-checks found, with the path the message names (the drive or mount point for the
// drive and space reasons, the copy for CopyNotMade) and the system's reason where there is one.
struct CheckResult {
    CheckFailure failure = CheckFailure::None;
    std::string path;
    std::string detail;

    bool Passed() const { return failure == CheckFailure::None; }
    // Whether the reason lies with the source (else with the destination).
    bool OnSourceSide() const {
        return failure == CheckFailure::SourceNotAbsolute ||
               failure == CheckFailure::SourceMissing || failure == CheckFailure::SourceEmpty;
    }
};

// Who asked for a run. A run the scheduler starts (on its own or at start-up) keeps the task's
// date and time, which its report names; any other is stamped with the moment it was queued.
enum class RunOrigin : std::uint8_t { Scheduler, TaskList, Panes, History, CommandLine };

// One run of a task (an element of LisZapusk, the run queue): the settings it was queued with
// and everything the run works with, from its pre-checks to its report.
struct QueuedRun : TaskSettings {
    // The configured task the run was made from; null for a pair from the folder panes, the
    // history or the command line.
    PLisZadan OsnZadan = nullptr;
    // The folders of the task, resolved once when the analysis starts.
    PutiZadachi Puti;
    // The sizes of the source and of the destination copy when measured for the configured
    // task; -1 when the pre-checks failed on that side.
    std::int64_t SizeO = -1;
    std::int64_t SizeK = -1;
    std::unique_ptr<SpisokFiles> LisO;      // source tree of the analysis
    std::unique_ptr<SpisokFiles> LisOnlyF;  // flat list of every source file (copy-only mode)
    std::unique_ptr<SpisokFiles> LisK;      // destination tree of the analysis
    // What the analysis found, then what the run really did: extra entries (deleted), new
    // entries (added) and changed files (replaced), each counted and in bytes.
    std::int32_t kud = 0;
    std::int64_t kudRzm = 0;
    std::int32_t kei = 0;
    std::int64_t keiRzm = 0;
    std::int32_t kzm = 0;
    std::int64_t kzmRzm = 0;
    // Folders the current run removed (also counted in kud) and created (also in kei): the
    // report counts files apart from them.
    std::int32_t kudPap = 0;
    std::int32_t keiPap = 0;
    // Files the size limit kept out of the run although they differ from their copies (or
    // have none, or are extras of the copy), as the analysis counted them.
    std::int32_t leftOut = 0;
    std::int64_t leftOutBytes = 0;
    // A large run (over 300 entries or 30,000,000 bytes to do): the queue shows its progress.
    bool pshl = false;
    SpisokSboev Sboi;  // failed operations of the current run
    // Where the walks list what they count in listing mode (PlanZadachi); empty in a task that
    // runs.
    PlanZadan Plan;
    // The lock on the destination copy, held from the analysis to the end of the run.
    std::shared_ptr<FolderLock> Zamok;
    // The copies made of source files with several names, from the start to the end of the
    // run (shared with the helpers that copy new folders).
    std::shared_ptr<HardLinks> Links;
    // The source and the folder the run writes into (the copy; Kuda in copy-only-files mode),
    // held open over the same time: the scans and walks reach everything below them from these,
    // never through a symlink, so a folder swapped for one mid-run sends nothing elsewhere.
    std::shared_ptr<TreeAnchor> HeldSource;
    std::shared_ptr<TreeAnchor> HeldCopy;
    // The history row of the run in progress (shared with the helpers' parts): the progress
    // labels name the run by it, so that a display tells runs going on at once apart.
    const AListZadany* historyRow = nullptr;
    // Why the pre-checks or the start of the analysis refused the run; None when they passed.
    CheckResult Proverka;
    // What the copy's file system keeps, found out by the analysis.
    FsTraits copyFs;
};

// One synchronisation in the history.
struct AListZadany {
    TDateTime DT = 0;
    TDateTime Vrem = -1.0;
    std::int64_t Size = -1;
    std::string Puti;
    std::string Otkuda;
    std::string Kuda;
    SpisokSboev Sboi;  // failed operations of that run
};

using ListZadan = std::vector<std::unique_ptr<QueuedRun>>;
// The configured tasks are shared: a command of the interface that waits (a question, a
// folder measurement) holds the tasks it works on while a scheduler pass may remove them.
using PZadacha = std::shared_ptr<AListZadan>;
using SpisokZadan = std::vector<PZadacha>;
// Shared: a run keeps its entry alive after the user cleared the history.
using PLisZadany = std::shared_ptr<AListZadany>;
using ListZadany = std::vector<PLisZadany>;

}  // namespace zd

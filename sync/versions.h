// What a run keeps of what it replaces or deletes. With the task's keepVersionsDays set, a file
// the run would replace or delete, and an extra folder it would delete, is moved (renamed, on the
// same file system) into the copy's versions folder instead of being overwritten, deleted or
// trashed:
//
//     <Kuda>/.versions/<copy name>/<run time "yyyy-mm-dd_hh-nn-ss">/<its path in the copy>
//
// The versions folder lies beside the destination copy, so no run ever sees it as extra. In
// copy-only-files mode the run writes into Kuda itself and deletes nothing there; the files it
// replaces go to the same <Kuda>/.versions/<source name>/..., a hidden folder among the gathered
// files that this mode never copies over. Where a rename there is impossible (another file
// system in the way, one without renames, a read-only place), the entry is handled as without
// versions and the run says so once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"

namespace zd {

class TreeAnchor;

inline constexpr std::string_view kVersionsName = ".versions";

// The copy's versions folder for a run on these folders of the task; nothing when the
// destination copy would hold it (a source named ".versions", or "/" mirrored into Kuda).
std::optional<std::string> VersionsFolder(const TaskSettings& task, const PutiZadachi& paths,
                                          bool copyOnlyFiles);
// The name of a run's folder of versions, and the run time back from such a name (nothing for
// a name that is not one; a suffix "_N" told two runs of one second apart).
std::string RunFolderName(TDateTime when);
std::optional<TDateTime> RunFolderTime(std::string_view name);

// Whether the run of the task moves the plan's entry into the versions folder (what it
// replaces or deletes, when the task keeps versions), as far as the analysis can tell.
inline bool GoesToVersions(const TaskSettings& task, const PunktPlana& p) {
    return task.keepVersionsDays > 0 && p.act != Deistvie::Dobavit;
}

// Moves what one run replaces or deletes into its run folder. The folder is made and held open
// at the first entry kept; every move is a rename relative to the folders the run holds, so a
// folder swapped for a symlink meanwhile sends nothing elsewhere.
class VersionKeeper {
  public:
    // written: the folder the run writes into (held by the run); versions: VersionsFolder, or
    // nothing when versions cannot be kept; start: the run's time.
    VersionKeeper(App& app, std::string written, std::optional<std::string> versions,
                  TDateTime start);
    ~VersionKeeper();
    VersionKeeper(const VersionKeeper&) = delete;
    VersionKeeper& operator=(const VersionKeeper&) = delete;

    // Moves the entry at path (below the written folder) into the run folder; false when it
    // could not be (the caller then does what it does without versions). bytes and entries
    // are what it counts as.
    bool Keep(const std::string& path, std::int64_t bytes, std::int32_t entries = 1);
    // Makes a copy onto target keep the file target holds now, once the new one is complete.
    void KeepReplaced(CopyOptions& options, const std::string& target);

    std::int32_t Count() const { return count_; }
    std::int64_t Bytes() const { return bytes_; }
    // The system's reason why some entry could not be kept, the first of the run; empty when
    // every one was.
    const std::string& Unkept() const { return unkept_; }
    // The run folder, once something was kept ("" before).
    const std::string& RunFolder() const { return runFolder_; }

  private:
    bool Ready();
    void NoteUnkept(const std::string& reason);
    // Stops keeping for the rest of the run: the place takes nothing.
    void GiveUp();

    App& app_;
    const std::string written_;
    const std::optional<std::string> versions_;
    const TDateTime start_;
    std::shared_ptr<TreeAnchor> held_;  // the versions folder
    std::string runFolder_;
    bool tried_ = false;
    std::int32_t count_ = 0;
    std::int64_t bytes_ = 0;
    std::string unkept_;
};

// Removes the run folders of the versions folder whose run time is more than days before now,
// then, while the rest take more than capBytes (0: no cap), the oldest; never the folder named
// current. Returns how many went.
int PruneVersions(App& app, const std::string& versions, TDateTime now, std::int32_t days,
                  std::int64_t capBytes, std::string_view current);

// What a versions folder holds: its run folders oldest first, each with its files.
struct KeptFile {
    std::string path;  // below the run folder
    std::int64_t size = 0;
};
struct KeptRun {
    std::string name;
    TDateTime when = 0;
    std::vector<KeptFile> files;
    std::int64_t bytes = 0;
};
std::vector<KeptRun> ListVersions(App& app, const std::string& versions);

}  // namespace zd

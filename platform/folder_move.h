// The folder panes' commands on the disk: names typed for folders, the folders that must never
// be renamed, moved, deleted or cleared, and renaming and moving a folder without losing a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/filesystem.h"

namespace zd {

// A name typed for a new or renamed folder: not empty, without "/" or NUL, not "." or "..".
bool ValidFolderName(std::string_view name);

// Whether the commands must leave the folder alone. `real` is the folder resolved through its
// symlinks; `keep` lists folders that hold what the user works in (the panes' roots, the home
// folder). Refused: "/", a folder of `keep`, a mount point (listed in mountinfo, or on another
// device than its parent), and an ancestor of any of these.
bool ProtectedFolder(const std::string& real, const std::vector<std::string>& keep,
                     const std::string& mountinfo = "/proc/self/mountinfo");

// Why a folder the panes asked to delete is still there, as an errno: the user may not change
// the folder that holds it (EACCES), or something inside it could not be removed (ENOTEMPTY).
int DeletionRefusal(const std::string& folder);

// Whether `path` is `folder` itself or lies below it (whole components, both absolute and
// lexically normal).
bool InsideFolder(std::string_view path, std::string_view folder);

// Gives a folder or file a new path in one step, never replacing anything that exists there
// (an empty folder included).
OpResult RenameNoReplace(const std::string& from, const std::string& to);

// Moves a folder to `to` (which must not exist): one rename on its own file system; onto
// another one, a copy of the whole tree and then the deletion of the source. A failure while
// copying removes the partial copy and leaves the source whole (operation "copy"); a failure
// while deleting the source keeps the complete copy (operation "delete").
OpResult MoveFolder(FileSystem& fs, const std::string& from, const std::string& to);
// The copy-then-delete half of MoveFolder. Both go through fs (the engine's file system).
OpResult MoveAcross(FileSystem& fs, const std::string& from, const std::string& to);

}  // namespace zd

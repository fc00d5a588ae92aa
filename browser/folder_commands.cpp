/*
 * Carries out the commands on the folders selected in either of two panes: create, rename, move,
 * delete, empty and measure. The selection is turned into path strings before a dialog opens, and
 * nodes are looked up again afterwards by path. Commands that rename, move or remove pass those
 * paths through Refused first, and one protected folder stops the whole command. Deleting and
 * emptying share AskToRemove, Remove and a Refusal that keeps the first failure for one closing
 * message. After a change the panes are told each affected path through PokazatPapku, and a rename
 * or move also carries the path edits along with FollowEdits.
 */
#include "browser/folder_commands.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "browser/monitor/folder_size.h"
#include "browser/path_edit.h"
#include "core/formatting.h"
#include "core/strtab.h"
#include "platform/folder_guards.h"
#include "platform/folder_move.h"
#include "platform/tree_anchor.h"
#include "sync/fileops.h"
#include "sync/scan.h"
#include "ui/desktop_bridge.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The last component of a folder's path ("/home/ann/" gives "ann").
std::string Name(std::string path) {
    // Without any slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back
    // whole. "/" has an empty name.
    if (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

// A count shorter than this shows no window; the window follows the count this often.
constexpr int kMeasureQuietMs = 300;
constexpr int kMeasureTickMs = 50;

// err is an errno value.
std::string ErrorText(int err) {
    return std::generic_category().message(err);
}

// Several folders of one question, one path a line; a long selection ends in "…".
std::string ListOf(const std::vector<std::string>& folders) {
    // Ten folders are listed in full; with twelve, the first ten are followed by the "…" line.
    constexpr std::size_t kShown = 10;
    std::string list;
    for (std::size_t i = 0; i < folders.size() && i < kShown; ++i)
        list += "\n" + kPad15 + folders[i];
    return folders.size() > kShown ? list + "\n" + kPad15 + "…" : list;
}

}  // namespace

FolderCommands::FolderCommands(App& app, DialogService& dialogs, FolderPanes& panes,
                               QObject* parent)
    : QObject(parent), app_(app), dialogs_(dialogs), panes_(panes) {}

// The focus may sit on the pane or on its viewport, and both count. Null when it is anywhere else,
// such as in a path edit.
FolderPane* FolderCommands::FocusedPane() const {
    const QWidget* focus = QApplication::focusWidget();
    for (FolderPane* pane : {panes_.TreeView1, panes_.TreeView2})
        if (focus && (focus == pane || focus == pane->viewport())) return pane;
    return nullptr;
}

FolderPane* FolderCommands::Other(const FolderPane* pane) const {
    return pane == panes_.TreeView1 ? panes_.TreeView2 : panes_.TreeView1;
}

// A hidden window is not used as a parent; callers then pass null, which gives a dialog without
// one.
QWidget* FolderCommands::DialogParent() const {
    QWidget* window = panes_.TreeView1->window();
    return window->isVisible() ? window : nullptr;
}

std::vector<std::string> FolderCommands::Folders(const FolderPane* pane) const {
    std::vector<std::string> folders;
    for (const QModelIndex& node : pane->SelectedNodes())
        folders.push_back(pane->PutUzla(node));
    return folders;
}

// Gives the first selected folder that must not be touched, judged against the model's top-level
// rows and the home folder. The test uses the resolved path, but the path returned is the selected
// one, so the warning shows what the user picked.
std::optional<std::string> FolderCommands::Guarded(const FolderPane* pane,
                                                   const std::vector<std::string>& folders) const {
    std::vector<std::string> keep;
    const FolderModel* model = pane->Model();
    for (int i = 0; i < model->rowCount(); ++i)
        keep.push_back(model->PutUzla(model->index(i, 0)));
    if (const char* home = std::getenv("HOME"))
        if (const auto real = RealFolder(home)) keep.push_back(*real);
    for (const std::string& folder : folders) {
        // A folder that does not resolve is not held back here; the commands meet its absence in
        // their own later steps.
        const auto real = RealFolder(folder);
        if (real && ProtectedFolder(*real, keep)) return folder;
    }
    return std::nullopt;
}

// True means the user has been warned already and the caller must stop. An empty list is not
// refused, so callers deal with an empty selection themselves.
bool FolderCommands::Refused(const FolderPane* pane, const std::vector<std::string>& folders) {
    const std::optional<std::string> guarded = Guarded(pane, folders);
    if (!guarded) return false;
    ZvukSignal(app_);
    Warn(kMsgProtectedFolder, *guarded);
    return true;
}

void FolderCommands::Warn(int entry, const std::string& detail) {
    OknoPredupr(app_, app_.strtab(entry) + ": " + detail, Warning::Suppressible, 0);
}

void FolderCommands::WarnError(int entry, const std::string& error) {
    OknoPredupr(app_, app_.strtab(entry) + ": " + "\n\n" + kPad15 + error, Warning::Suppressible,
                0);
}

// Nothing returned means the dialog was cancelled, which differs from an empty name.
std::optional<std::string> FolderCommands::AskName(int caption, const std::string& old) {
    const auto typed = dialogs_.InputText(DialogParent(), Q(app_.strtab(caption)),
                                          Q(app_.strtab(kStrFolderName)), Q(old));
    if (!typed) return std::nullopt;
    // The old name shown readably and left alone is the old name, bytes and all.
    if (*typed == Q(old)) return old;
    // Only a changed name is trimmed: " new " becomes "new", while an old name with blanks at its
    // ends survives when left alone.
    return TrimBlanks(S(*typed));
}

// Like Refused, this warns before it returns true, so the caller only has to leave.
bool FolderCommands::NameTaken(const std::string& path, const std::string& name) {
    if (!app_.fs.Exists(path)) return false;
    Warn(app_.fs.IsFolder(path) ? 154 : kMsgFileNameExists, name);
    return true;
}

void FolderCommands::NovayaPapka(FolderPane* pane) {
    const std::vector<std::string> folders = Folders(pane);
    if (folders.empty()) return;
    // Only the first selected folder gets the new one, however many are selected.
    const std::string base = folders.front();
    ZvukSignal(app_);
    const std::optional<std::string> typed = AskName(157, {});
    if (!typed) {
        ZvukSignal(app_);
        return;
    }
    const std::string& name = *typed;
    // An empty name makes no folder, "a/b" would make two, "." and ".." none.
    if (!ValidFolderName(name)) {
        WarnError(158, app_.strtab(kMsgNameNotAllowed));
        ZvukSignal(app_);
        return;
    }
    const std::string folder = DobavSlash(base) + name;
    if (NameTaken(folder, name)) return;
    const OpResult r = app_.fs.CreateFolders(folder);
    // Success is believed only once the folder can be seen as one.
    if (!r.ok || !app_.fs.IsFolder(folder)) {
        WarnError(158, r.text);
    } else {
        // The acting node opens; every node that shows the base gets the new folder.
        if (const QModelIndex node = pane->NodeAgain(base); node.isValid()) pane->expand(node);
        panes_.PokazatPapku(folder);
    }
    ZvukSignal(app_);
}

void FolderCommands::PereimenovatPapku(FolderPane* pane) {
    const std::vector<QModelIndex> selected = pane->SelectedNodes();
    // Only the first selected node is renamed. A top-level node has no valid parent and is left
    // alone.
    if (selected.empty() || !selected.front().parent().isValid()) return;
    const std::string folder = pane->PutUzla(selected.front());
    const std::string parent = pane->PutUzla(selected.front().parent());
    // The name's bytes come from the model's own role, not from the displayed text, which may not
    // convert back to the same bytes.
    const std::string old =
        selected.front().data(FolderModel::kBytesRole).toByteArray().toStdString();
    if (Refused(pane, {folder})) return;
    ZvukSignal(app_);
    // Cancelling yields the old name, so it ends in the same branch as leaving the name unchanged.
    const std::string name = AskName(151, old).value_or(old);
    if (name == old) {
        ZvukSignal(app_);
        return;
    }
    if (!ValidFolderName(name)) {
        WarnError(155, app_.strtab(kMsgNameNotAllowed));
    } else if (!app_.fs.Exists(folder)) {
        Warn(153, old);
        return;
    } else if (NameTaken(DobavSlash(parent) + name, name)) {
        return;
    } else if (const OpResult r = RenameNoReplace(folder, DobavSlash(parent) + name); !r.ok) {
        WarnError(155, r.text);
    } else {
        // Both paths are passed on, since one has lost its folder and the other has gained one.
        panes_.PokazatPapku(folder);
        panes_.PokazatPapku(DobavSlash(parent) + name);
        FollowEdits(folder, DobavSlash(parent) + name);
    }
    ZvukSignal(app_);
}

// The destination is the text of the other pane's path edit, not that pane's selection.
void FolderCommands::PeremestitPapki(FolderPane* pane) {
    const std::string dest = PathText(Other(pane)->Edit());
    const std::vector<std::string> folders = Folders(pane);
    if (Refused(pane, folders)) return;
    // A relative path is turned down, as it would depend on the program's working directory.
    if (!dest.starts_with('/') || !RealFolder(dest)) {
        Warn(163, dest);
        return;
    }
    // A single folder moves without a question; several need a yes to their number.
    if (folders.size() > 1 &&
        !OknoVopros(app_, app_.strtab(kMsgMoveFolders) + ": " + std::to_string(folders.size()))) {
        ZvukSignal(app_);
        return;
    }
    // Stops at the first failure; folders moved before it stay moved.
    for (const std::string& folder : folders)
        if (!MoveOne(folder, dest)) return;
    ZvukSignal(app_);
}

// One folder into dest; false after a warning, which leaves this and the remaining folders.
bool FolderCommands::MoveOne(const std::string& folder, const std::string& dest) {
    const std::string name = Name(folder);
    // Resolved again for each folder because an earlier move can take dest away: if dest is
    // /a/link, a symlink to /b, moving /a into /b leaves no /a/link for the next folder.
    const auto realDest = RealFolder(dest);
    const auto real = RealFolder(folder);
    if (!realDest) {
        Warn(163, dest);
        return false;
    }
    // Catches moving /a into /a/b, and by comparing resolved paths also when dest reaches there
    // through a symlink.
    if (real && InsideFolder(*realDest, *real)) {
        Warn(kMsgMoveIntoItself, folder + "  ->  " + dest);
        return false;
    }
    const std::string target = DobavSlash(dest) + name;
    if (NameTaken(target, name)) return false;
    const OpResult r = MoveFolder(app_.fs, folder, target);
    // A copy that could not delete all of its source is complete all the same.
    if (r.ok || r.operation == "delete") panes_.PokazatPapku(target);
    // A complete copy whose source could not be fully deleted comes here too: the target is shown
    // already, but the user is warned, the edits keep naming the source and the remaining folders
    // are not moved.
    if (!r.ok) {
        WarnError(165, r.text);
        return false;
    }
    panes_.PokazatPapku(folder);
    FollowEdits(folder, target);
    return true;
}

// Keeps the part of an edit's path below the folder: after /a/old moves to /b/old, an edit showing
// /a/old/x shows /b/old/x. Both paths must come without a trailing slash for the pieces to join.
void FolderCommands::FollowEdits(const std::string& folder, const std::string& now) {
    for (FolderPane* p : {panes_.TreeView1, panes_.TreeView2}) {
        const std::string path = PathText(p->Edit());
        if (InsideFolder(path, folder)) SetPathText(p->Edit(), now + path.substr(folder.size()));
    }
}

// Removes one item to the trash or for good, as the option says. A failure is noted, not thrown or
// shown, so callers can go on with the next item.
void FolderCommands::Remove(const std::string& path, bool folder, Refusal& refused) {
    std::string error;
    if (app_.opt.UdalvKorzin) {
        // Where the volume has no trash the item stays: never a silent permanent delete.
        QueuedRun failures;
        if (!UdalvKorzinu(app_, path, &failures) && !failures.Sboi.empty())
            error = failures.Sboi.front().error;
    } else if (folder) {
        if (!UdalPapku(app_, path)) error = ErrorText(DeletionRefusal(path));
    } else if (const OpResult r = app_.fs.DeleteFile(path); !r.ok) {
        error = r.text;
    }
    // Only the first failure is kept; later ones do not replace it.
    if (!error.empty() && refused.name.empty()) refused = {path, error};
}

// The first two arguments are string table entries, for one folder and for several. One folder is
// named in the question itself; several are counted and listed.
bool FolderCommands::AskToRemove(int one, int several, const std::vector<std::string>& folders) {
    std::string question =
        folders.size() == 1
            ? app_.strtab(one) + ": " + folders.front() + " ?"
            : app_.strtab(several) + ": " + std::to_string(folders.size()) + ListOf(folders);
    // Deleting for good adds a sentence to the question and uses the call that asks even when
    // warnings are off.
    if (app_.opt.UdalvKorzin) return OknoVopros(app_, question);
    question += "\n\n" + kPad15 + app_.strtab(kMsgPermanentDeletion);
    return AskEvenWithWarningsOff(app_, question);
}

// Does nothing when no failure was noted, so callers need no test of their own.
void FolderCommands::ReportRefusal(const Refusal& refused) {
    if (refused.name.empty()) return;
    OknoPredupr(
        app_,
        app_.strtab(kMsgFilesNotDeleted) + ": " + refused.name + "\n\n" + kPad15 + refused.error,
        Warning::Always, 1);
}

void FolderCommands::UdalitPapki(FolderPane* pane) {
    const std::vector<std::string> folders = Folders(pane);
    if (Refused(pane, folders)) return;
    if (!folders.empty() && AskToRemove(150, 161, folders)) {
        // A single folder that has vanished ends the command, with selection and path edit left as
        // they were.
        if (folders.size() == 1 && !app_.fs.Exists(folders.front())) return;
        Refusal refused;
        for (const std::string& folder : folders) {
            if (!app_.fs.IsFolder(folder)) continue;  // gone meanwhile: its node stays
            Remove(folder, true, refused);
            panes_.PokazatPapku(folder);
        }
        ReportRefusal(refused);
    }
    // Answering no leads here as well, so selection and path edit are cleared in that case too.
    pane->clearSelection();
    SetPathText(pane->Edit(), {});
    ZvukSignal(app_);
}

void FolderCommands::PoschitatPapki(FolderPane* pane) {
    const std::vector<std::string> folders = Folders(pane);
    if (folders.empty()) return;
    const std::optional<std::int64_t> total = Measure(folders);
    if (!total) return;  // cancelled
    OknoPredupr(app_, app_.strtab(kStrFolderSizes) + "\n\n" + kPad15 + FormatRazmer(app_, *total),
                Warning::Always, 0);
}

// The walk runs on a thread of its own: a root such as "/" takes long, and a folder on a
// server that stopped answering may never return (its thread is then left behind). A window
// shows what is counted so far, with a button that ends the count.
std::optional<std::int64_t> FolderCommands::Measure(const std::vector<std::string>& folders) {
    auto progress = std::make_shared<FolderSizeProgress>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Everything is captured by value: the detached thread may outlive this call, so it holds its
    // own copy of the paths and a share in the counters, and must use nothing of this object or
    // this stack frame.
    const auto walk = [progress, done, folders] {
        for (const std::string& folder : folders)
            MeasureFolder(folder, *progress);
        *done = true;
    };
    try {
        std::thread(walk).detach();
    } catch (const std::system_error&) {
        walk();  // no thread to be had: counted here
    }
    QProgressDialog window(DialogParent());
    window.setObjectName("MeasureProgress");
    window.setWindowTitle(Q(app_.strtab(kStrFolderSizes)));
    // An empty range gives a busy bar, as the total is not known beforehand.
    window.setRange(0, 0);
    window.setMinimumDuration(kMeasureQuietMs);
    QEventLoop loop;
    QTimer tick;
    // The walk's thread never touches the window; this timer, in the caller's thread, reads the
    // shared counters instead.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (*done) return loop.quit();
        window.setLabelText(Q(FormatRazmer(app_, progress->bytes)));
        window.setValue(0);  // shows the window once the count has taken a while
    });
    connect(&window, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    tick.start(kMeasureTickMs);
    // Skipped when the count has finished already, as it has when no thread could be started.
    if (!*done) loop.exec();
    // The loop ends the same way for a finished count and for the button, so done tells them
    // apart. A count that finishes just as the button is pressed still gives its total.
    if (!*done) {
        // The thread is asked to stop but not waited for, because it may be stuck in a call that
        // does not return.
        progress->stop = true;
        return std::nullopt;
    }
    return progress->bytes.load();
}

// Each direct child goes as one item; nothing below a symlink or on another mounted file
// system is touched.
void FolderCommands::OchistitPapku(const std::string& folder, Refusal& refused) {
    // What was listed is what goes, even if the folder is swapped for a symlink meanwhile.
    const auto held = TreeAnchor::Hold(folder);
    const auto self = app_.fs.Stat(folder);
    if (!self || self->kind != EntryKind::Folder) return;
    for (const DirEntry& e : app_.fs.ListFolder(folder).entries) {
        // A child with another device number has a different file system mounted on it, so it
        // stays.
        if (e.dev != self->dev) continue;
        Remove(DobavSlash(folder) + e.name, e.kind == EntryKind::Folder, refused);
    }
}

// The selected folders themselves remain; only their contents go. Unlike UdalitPapki, this leaves
// the selection and the path edit alone.
void FolderCommands::OchistitPapki(FolderPane* pane) {
    const std::vector<std::string> folders = Folders(pane);
    if (Refused(pane, folders)) return;
    if (!folders.empty() && AskToRemove(166, 167, folders)) {
        Refusal refused;
        for (const std::string& folder : folders) {
            OchistitPapku(folder, refused);
            // Its nodes close; their buttons follow what is left in it.
            for (FolderPane* p : {panes_.TreeView1, panes_.TreeView2})
                for (const QModelIndex& node : p->NaitiUzel(folder))
                    p->collapse(node);
            // Told after the nodes are closed, and also when some of the contents could not be
            // removed.
            panes_.PokazatPapku(folder);
        }
        ReportRefusal(refused);
    }
    ZvukSignal(app_);
}

}  // namespace zd

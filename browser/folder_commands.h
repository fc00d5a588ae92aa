// The folder commands of the panes' popup menu: create, rename, move, delete, count and clear.
// A command acts on a pane (the one its menu was opened on, or for a shortcut the one with the
// keyboard focus) and the folders selected in it, changes the disk, and brings both panes up
// to date. It takes the folders as paths before its first
// question and finds their nodes again afterwards: the live refresh may delete nodes while a
// dialog is open.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/folder_panes.h"
#include "core/app.h"
#include "ui/dialogs.h"

namespace zd {

class FolderCommands final : public QObject {
    Q_OBJECT
  public:
    FolderCommands(App& app, DialogService& dialogs, FolderPanes& panes, QObject* parent = nullptr);

    // The pane that has the keyboard focus; null when the focus is elsewhere (a path edit, a
    // button, another page).
    FolderPane* FocusedPane() const;

    void NovayaPapka(FolderPane* pane);
    void PereimenovatPapku(FolderPane* pane);
    // Into the folder named by the other pane's edit.
    void PeremestitPapki(FolderPane* pane);
    // Empties the pane's own edit.
    void UdalitPapki(FolderPane* pane);
    void PoschitatPapki(FolderPane* pane);
    void OchistitPapki(FolderPane* pane);

  private:
    // An item the trash or the deletion refused: the first one is reported, by its path.
    struct Refusal {
        std::string name, error;
    };
    FolderPane* Other(const FolderPane* pane) const;
    // The selected nodes' folders, in selection order.
    std::vector<std::string> Folders(const FolderPane* pane) const;
    // The first of the folders that must be left alone (roots, home, mount points and what
    // holds them), if any.
    std::optional<std::string> Guarded(const FolderPane* pane,
                                       const std::vector<std::string>& folders) const;
    // Guarded, and if so the user is told which folder and why; true when refused.
    bool Refused(const FolderPane* pane, const std::vector<std::string>& folders);
    // The name typed into the input dialog, trimmed; none when cancelled.
    std::optional<std::string> AskName(int caption, const std::string& old);
    // Whether something exists at path; if so the user is told whether a folder or a file
    // already has the name.
    bool NameTaken(const std::string& path, const std::string& name);
    // The question of delete (entries one, several) or clear: one folder by its path, several
    // by their number and paths. Without the trash it says the deletion is permanent, and it is
    // asked even with warning windows off.
    bool AskToRemove(int one, int several, const std::vector<std::string>& folders);
    bool MoveOne(const std::string& folder, const std::string& dest);
    // Path edits that named the folder (or a folder in it) follow it to its new path.
    void FollowEdits(const std::string& folder, const std::string& now);
    void Remove(const std::string& path, bool folder, Refusal& refused);
    void OchistitPapku(const std::string& folder, Refusal& refused);
    void ReportRefusal(const Refusal& refused);
    // The bytes the folders' files take, counted off the window's thread; none when the user
    // ended the count.
    std::optional<std::int64_t> Measure(const std::vector<std::string>& folders);
    // Warning entry + ": " + detail; with error, entry + ": " + CR CR + 15 blanks + error.
    void Warn(int entry, const std::string& detail);
    void WarnError(int entry, const std::string& error);
    QWidget* DialogParent() const;

    App& app_;
    DialogService& dialogs_;
    FolderPanes& panes_;
};

}  // namespace zd

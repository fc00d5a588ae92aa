// The folder commands of the panes' popup menu: create, rename, move, delete, count and clear.
// A command acts on the pane under the mouse pointer and the folders selected in it, changes
// the disk, and brings both panes up to date. It takes the folders as paths before its first
// question and finds their nodes again afterwards: the live refresh may delete nodes while a
// dialog is open.
#pragma once

#include <QObject>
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

    // The pane whose list is under the mouse pointer (not its scroll bars); null elsewhere.
    FolderPane* PanelPodMyshyu() const;

    void NovayaPapka(FolderPane* pane);
    void PereimenovatPapku(FolderPane* pane);
    // Into the folder named by the other pane's edit.
    void PeremestitPapki(FolderPane* pane);
    // Empties the pane's own edit.
    void UdalitPapki(FolderPane* pane);
    void PoschitatPapki(FolderPane* pane);
    void OchistitPapki(FolderPane* pane);

  private:
    // A trash that refused an item: the first one is reported.
    struct Refusal {
        std::string name, error;
    };
    FolderPane* Other(const FolderPane* pane) const;
    // The selected nodes' folders, in selection order.
    std::vector<std::string> Folders(const FolderPane* pane) const;
    // Whether any of the folders must be left alone (roots, home, mount points and what
    // holds them).
    bool Guarded(const FolderPane* pane, const std::vector<std::string>& folders) const;
    // The name typed into the input dialog, trimmed; `old` when cancelled.
    std::string AskName(int caption, const std::string& old);
    bool MoveOne(const std::string& folder, const std::string& dest);
    // Path edits that named the folder (or a folder in it) follow it to its new path.
    void FollowEdits(const std::string& folder, const std::string& now);
    void Remove(const std::string& path, bool folder, Refusal& refused);
    void OchistitPapku(const std::string& folder, Refusal& refused);
    void ReportRefusal(const Refusal& refused);
    // Warning entry + ": " + detail; with error, entry + ": " + CR CR + 15 blanks + error.
    void Warn(int entry, const std::string& detail);
    void WarnError(int entry, const std::string& error);
    QWidget* DialogParent() const;

    App& app_;
    DialogService& dialogs_;
    FolderPanes& panes_;
};

}  // namespace zd

// The page "Синхронизация": the two folder panes side by side with their bars above them (path
// edit, choose-folder and synchronise buttons), and the panes' popup menu with its folder
// commands.
#pragma once

#include <QPointer>
#include <QWidget>

#include "browser/folder_commands.h"
#include "browser/folder_panes.h"
#include "browser/pane_sync.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolButton;

namespace zd {

struct App;
class RunControl;

class SyncPage final : public QWidget {
    Q_OBJECT
  public:
    SyncPage(App& app, DialogService& dialogs, RunControl& run,
             RootSources sources = RootSources::System(), QWidget* parent = nullptr);

    QLineEdit* Edit_CopyBtn1;
    QLineEdit* Edit_CopyBtn2;
    QToolButton *Button_CopyBtn1, *Button_CopyBtn2, *Button_Copy1, *Button_Copy2;
    QWidget* Panel_Copy1;
    QWidget* Panel_Copy2;
    // Before each path edit: which side is the source ("Откуда") and which the destination
    // ("Куда"), as the last pair chosen to run had them; the left one is the source at first.
    QLabel* Label_Copy1;
    QLabel* Label_Copy2;
    QSplitter* SplitterEx_Copy;
    QMenu* PopupMenu_Copy;
    QAction* PMT_ZapomnSync;
    FolderPanes* panes;
    FolderCommands* commands;
    PaneSync* sync;

    int PaneWidth() const;
    // The left pane's width out of total; 0 or less: half.
    void SetPaneWidth(int width, int total);
    // VklElementy's share of this page: rename, move, delete and dragging.
    void EnableRunControls(bool enable);
    // The hint a synchronise button shows: its own hint, then the pair of the path edits with
    // the arrow of the way it copies (the left pane's path first).
    QString CopyHint(const QToolButton* button) const;
    // The two labels' texts in the language in force.
    void ShowRoles();

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu(App& app, RunControl& run);
    // A command of the menu (on the pane it was opened on) or its shortcut (on the focused pane).
    void Command(QAction* item, void (FolderCommands::*command)(FolderPane*));
    void SplitterEx_CopyMoved();

    const App& app_;
    bool leftIsSource_ = true;
    QAction *rename_ = nullptr, *move_ = nullptr, *delete_ = nullptr;
    QPointer<FolderPane> menuPane_;  // the pane the open menu belongs to
};

}  // namespace zd

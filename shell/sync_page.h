// The page "Синхронизация": the two folder panes side by side with the path fields above
// them, and the panes' popup menu.
#pragma once

#include <QWidget>

#include "browser/folder_panes.h"

class QLineEdit;
class QMenu;
class QSplitter;

namespace zd {

struct App;

class SyncPage final : public QWidget {
    Q_OBJECT
  public:
    SyncPage(App& app, IFileSystemMonitor& monitor, RootSources sources = RootSources::System(),
             QWidget* parent = nullptr);

    QLineEdit* Edit_CopyBtn1;
    QLineEdit* Edit_CopyBtn2;
    QWidget* Panel_Copy1;
    QWidget* Panel_Copy2;
    QSplitter* SplitterEx_Copy;
    QMenu* PopupMenu_Copy;
    FolderPanes* panes;

    int PaneWidth() const;
    // The left pane's width out of total; 0 or less: half.
    void SetPaneWidth(int width, int total);

  signals:
    void changed();

  private:
    void SplitterEx_CopyMoved();
};

}  // namespace zd

// The two folder panes of the page "Синхронизация" and what keeps them up to date: the
// change monitor's notifications and the volumes that come and go.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "browser/folder_pane.h"
#include "browser/volume_watch.h"

namespace zd {

class FolderPanes final : public QObject {
    Q_OBJECT
  public:
    // Each pane is made inside its host, next to its own path edit.
    struct Side {
        QWidget* host;
        QLineEdit* edit;
    };
    FolderPanes(IFileSystemMonitor& monitor, std::function<bool()> showHidden, Side left,
                Side right, RootSources sources, QObject* parent = nullptr);

    // Both panes hold the volumes' root nodes, collapsed.
    void ZapolnitDiski();
    // The monitor's handler: both panes follow one change.
    void HandleChange(IFileSystemMonitor& sender, const std::string& path, TFileChangeType change);
    // A folder made by a run appears where its parent is shown.
    void PokazatPapku(const std::string& path);

    FolderPane* TreeView1;
    FolderPane* TreeView2;
    VolumeWatch* volumes;
    // The pending old path of a rename, one per pane.
    std::string StaryPut1, StaryPut2;

  private:
    FolderPane* NewPane(IFileSystemMonitor& monitor, const std::function<bool()>& showHidden,
                        Side side, const char* name);
};

}  // namespace zd

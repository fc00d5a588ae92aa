// The two folder panes of the page "Синхронизация" over one folder lister, and what keeps them
// up to date: the lister's row changes, paths that changed behind its back, and the volumes
// that come and go.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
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
    FolderPanes(std::function<bool()> showHidden, Side left, Side right, RootSources sources,
                QObject* parent = nullptr);
    ~FolderPanes() override;

    // Both panes hold the volumes' root nodes, collapsed.
    void ZapolnitDiski();
    // A path changed behind the lister's back (a folder made by a run, a folder command): where
    // its folder is shown, the panes follow.
    void PokazatPapku(const std::string& path);

    FolderLister& Lister() { return *lister_; }

    FolderPane* TreeView1;
    FolderPane* TreeView2;
    VolumeWatch* volumes;

  private:
    FolderPane* NewPane(const std::function<bool()>& showHidden, Side side, const char* name);
    void FollowVolumes();

    std::unique_ptr<FolderLister> lister_;
    // The panes as long as they live: their hosts may go before or after this object.
    QPointer<FolderPane> shown_[2];
};

}  // namespace zd

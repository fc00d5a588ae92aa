#include "browser/folder_panes.h"

namespace zd {

FolderPanes::FolderPanes(IFileSystemMonitor& monitor, std::function<bool()> showHidden, Side left,
                         Side right, RootSources sources, QObject* parent)
    : QObject(parent) {
    TreeView1 = NewPane(monitor, showHidden, left, "TreeView1");
    TreeView2 = NewPane(monitor, showHidden, right, "TreeView2");
    volumes = new VolumeWatch(std::move(sources), this);
    connect(volumes, &VolumeWatch::rootAdded, this, [this](const PaneRoot& root) {
        for (FolderPane* pane : {TreeView1, TreeView2}) {
            pane->SetMountPoints(volumes->MountPoints());
            pane->AddRoot(root);  // after the last root, built like the ones made at start-up
        }
    });
    connect(volumes, &VolumeWatch::rootRemoved, this, [this](const std::string& path) {
        for (FolderPane* pane : {TreeView1, TreeView2}) {
            pane->SetMountPoints(volumes->MountPoints());
            pane->RemoveRoot(path);
        }
    });
}

FolderPane* FolderPanes::NewPane(IFileSystemMonitor& monitor,
                                 const std::function<bool()>& showHidden, Side side,
                                 const char* name) {
    FolderPane::Setup setup;
    setup.monitor = &monitor;
    setup.handler = TMonitorChangeHandler::Bind<FolderPanes, &FolderPanes::HandleChange>(this);
    setup.showHidden = showHidden;
    setup.edit = side.edit;
    auto* pane = new FolderPane(std::move(setup), side.host);
    pane->setObjectName(name);
    return pane;
}

void FolderPanes::ZapolnitDiski() {
    for (FolderPane* pane : {TreeView1, TreeView2}) {
        pane->SetMountPoints(volumes->MountPoints());
        pane->ZapolnitDiski(volumes->Roots());
    }
}

void FolderPanes::HandleChange(IFileSystemMonitor&, const std::string& path,
                               TFileChangeType change) {
    TreeView1->ObnovitDerevo(path, change, StaryPut1);
    TreeView2->ObnovitDerevo(path, change, StaryPut2);
}

void FolderPanes::PokazatPapku(const std::string& path) {
    TreeView1->PokazatPapku(path);
    TreeView2->PokazatPapku(path);
}

}  // namespace zd

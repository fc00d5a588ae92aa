/*
 * Runs two folder panes on one folder lister and keeps them in step. Each lister event is applied
 * to the models of both panes, and the workers' results reach the lister through this object's
 * event loop. The first fill and later volume changes take the same route, FollowVolumes.
 */
#include "browser/folder_panes.h"

namespace zd {

FolderPanes::FolderPanes(std::function<bool()> showHidden, Side left, Side right,
                         RootSources sources, QObject* parent)
    : QObject(parent) {
    ListerObserver observer;
    observer.after = [this](const ListerEvent& event) {
        // While a pane's destructor runs, its pointer here is still set but Model() is already
        // null, so events sent as its model goes must skip it.
        for (FolderPane* pane : shown_)
            if (pane && pane->Model()) pane->Model()->Apply(event);
    };
    lister_ = std::make_unique<FolderLister>(
        [this](std::function<void()> call) {
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
        },
        LocaleNameOrder(), std::move(observer));
    lister_->SetShowHidden(showHidden());
    TreeView1 = NewPane(showHidden, left, "TreeView1");
    TreeView2 = NewPane(showHidden, right, "TreeView2");
    shown_[0] = TreeView1;
    shown_[1] = TreeView2;
    volumes = new VolumeWatch(std::move(sources), this);
    connect(volumes, &VolumeWatch::rootAdded, this, &FolderPanes::FollowVolumes);
    connect(volumes, &VolumeWatch::rootRemoved, this, &FolderPanes::FollowVolumes);
}

// The panes go before the lister they show.
FolderPanes::~FolderPanes() {
    // A pane already deleted by its host reads as null here, and deleting null does nothing.
    for (FolderPane* pane : shown_)
        delete pane;
}

FolderPane* FolderPanes::NewPane(const std::function<bool()>& showHidden, Side side,
                                 const char* name) {
    FolderPane::Setup setup;
    setup.lister = lister_.get();
    setup.showHidden = showHidden;
    setup.edit = side.edit;
    auto* pane = new FolderPane(std::move(setup), side.host);
    pane->setObjectName(name);
    return pane;
}

// The roots follow the volumes in the order they are listed; roots that stay keep their rows.
void FolderPanes::FollowVolumes() {
    lister_->SetMountPoints(volumes->MountPoints());
    for (FolderPane* pane : shown_)
        if (pane) pane->Model()->SetRoots(volumes->Roots());
}

void FolderPanes::ZapolnitDiski() {
    FollowVolumes();
}

// Opens nothing: the path's entry is read again where its parent is open, and the path is listed
// again only if open itself.
void FolderPanes::PokazatPapku(const std::string& path) {
    lister_->Changed(path);
}

}  // namespace zd

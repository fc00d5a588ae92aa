#include "shell/sync_page.h"

#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/app.h"

namespace zd {

namespace {

QWidget* Pane(const char* name, QLineEdit*& edit, const char* editName) {
    auto* pane = new QWidget;
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    edit = new QLineEdit;
    edit->setObjectName(editName);
    layout->addWidget(edit);
    return pane;
}

}  // namespace

SyncPage::SyncPage(App& app, IFileSystemMonitor& monitor, RootSources sources, QWidget* parent)
    : QWidget(parent) {
    SplitterEx_Copy = new QSplitter(Qt::Horizontal, this);
    SplitterEx_Copy->setObjectName("SplitterEx_Copy");
    Panel_Copy1 = Pane("Panel_Copy1", Edit_CopyBtn1, "Edit_CopyBtn1");
    Panel_Copy2 = Pane("Panel_Copy2", Edit_CopyBtn2, "Edit_CopyBtn2");
    SplitterEx_Copy->addWidget(Panel_Copy1);
    SplitterEx_Copy->addWidget(Panel_Copy2);
    panes = new FolderPanes(
        monitor, [&app] { return app.opt.PokCopySkrytiPap; }, {Panel_Copy1, Edit_CopyBtn1},
        {Panel_Copy2, Edit_CopyBtn2}, std::move(sources), this);
    Panel_Copy1->layout()->addWidget(panes->TreeView1);
    Panel_Copy2->layout()->addWidget(panes->TreeView2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitterEx_Copy);

    // The settings page keeps the hidden-folders item and its check box in step.
    PopupMenu_Copy = new QMenu(this);
    PopupMenu_Copy->setObjectName("PopupMenu_Copy");
    PopupMenu_Copy->addAction("Показывать скрытые папки")->setObjectName("PMT_PokCopySkrytiPap");
    for (FolderPane* pane : {panes->TreeView1, panes->TreeView2}) {
        connect(pane, &QWidget::customContextMenuRequested, this,
                [this, pane](const QPoint& at) { PopupMenu_Copy->popup(pane->mapToGlobal(at)); });
    }
    for (QLineEdit* e : {Edit_CopyBtn1, Edit_CopyBtn2})
        connect(e, &QLineEdit::textEdited, this, &SyncPage::changed);
    connect(SplitterEx_Copy, &QSplitter::splitterMoved, this, &SyncPage::SplitterEx_CopyMoved);
}

int SyncPage::PaneWidth() const {
    return SplitterEx_Copy->sizes().value(0);
}

void SyncPage::SetPaneWidth(int width, int total) {
    const int left = width > 0 ? std::min(width, total - 1) : total / 2;
    // The splitter shares out its own width in these proportions.
    SplitterEx_Copy->setSizes({left, std::max(total - left, 1)});
}

// The right pane may start neither far right of two thirds of the window nor left of 250.
void SyncPage::SplitterEx_CopyMoved() {
    const int windowWidth = window()->width();
    const int left = Panel_Copy2->mapTo(window(), QPoint(0, 0)).x();
    const int most = static_cast<int>(windowWidth * 0.66);
    const int room = SplitterEx_Copy->width() - SplitterEx_Copy->handleWidth();
    const QSignalBlocker block(SplitterEx_Copy);
    if (left > most + 10) SplitterEx_Copy->setSizes({most, std::max(room - most, 1)});
    if (left < 250) SplitterEx_Copy->setSizes({260, std::max(room - 260, 1)});
    emit changed();
}

}  // namespace zd

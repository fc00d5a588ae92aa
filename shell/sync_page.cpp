#include "shell/sync_page.h"

#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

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
    layout->addStretch(1);
    return pane;
}

}  // namespace

SyncPage::SyncPage(QWidget* parent) : QWidget(parent) {
    SplitterEx_Copy = new QSplitter(Qt::Horizontal, this);
    SplitterEx_Copy->setObjectName("SplitterEx_Copy");
    Panel_Copy1 = Pane("Panel_Copy1", Edit_CopyBtn1, "Edit_CopyBtn1");
    Panel_Copy2 = Pane("Panel_Copy2", Edit_CopyBtn2, "Edit_CopyBtn2");
    SplitterEx_Copy->addWidget(Panel_Copy1);
    SplitterEx_Copy->addWidget(Panel_Copy2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitterEx_Copy);
    for (QLineEdit* e : {Edit_CopyBtn1, Edit_CopyBtn2})
        connect(e, &QLineEdit::textEdited, this, &SyncPage::changed);
    connect(SplitterEx_Copy, &QSplitter::splitterMoved, this, &SyncPage::changed);
}

int SyncPage::PaneWidth() const {
    return SplitterEx_Copy->sizes().value(0);
}

void SyncPage::SetPaneWidth(int width, int total) {
    const int left = width > 0 ? std::min(width, total - 1) : total / 2;
    // The splitter shares out its own width in these proportions.
    SplitterEx_Copy->setSizes({left, std::max(total - left, 1)});
}

}  // namespace zd

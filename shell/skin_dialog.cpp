/*
 * Lists the skins beside a group of sample controls and repaints the samples in the palette of
 * whichever row is current. The rows are added in index order, so a row number is the skin index
 * throughout, from the constructor's argument to Preview and Selected. The samples draw with a
 * Fusion style the dialog owns, which keeps them independent of the program's style; from skin to
 * skin only their palette changes.
 */
#include "shell/skin_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "shell/skins.h"

namespace zd {

namespace {

// A handful of controls that show the palette's roles: window, base, buttons, selection.
QWidget* PreviewControls(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Zelvo Dumaris"), parent);
    box->setObjectName("SkinPreview");
    // The box has to paint its own background, or the dialog's window colour would show through
    // instead of the skin's.
    box->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(box);
    auto* check = new QCheckBox(QStringLiteral("Check box"), box);
    check->setChecked(true);
    lay->addWidget(check);
    auto* radio = new QRadioButton(QStringLiteral("Radio button"), box);
    radio->setChecked(true);
    lay->addWidget(radio);
    lay->addWidget(new QLineEdit(QStringLiteral("Text"), box));
    auto* items = new QListWidget(box);
    items->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    items->setCurrentRow(1);
    items->setMaximumHeight(70);
    lay->addWidget(items);
    auto* progress = new QProgressBar(box);
    progress->setValue(60);
    lay->addWidget(progress);
    auto* disabled = new QPushButton(QStringLiteral("Disabled"), box);
    disabled->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("Button"), box));
    row->addWidget(disabled);
    lay->addLayout(row);
    return box;
}

}  // namespace

SkinDialog::SkinDialog(QWidget* parent, const QString& title, int current)
    : QDialog(parent), style_(QStyleFactory::create("Fusion")) {
    setObjectName("SkinDialog");
    setWindowTitle(title);
    list_ = new QListWidget(this);
    list_->setObjectName("SkinList");
    for (int i = 0; i < kSkinCount; ++i)
        list_->addItem(SkinName(i));
    preview_ = PreviewControls(this);
    preview_->setMinimumWidth(240);
    // A style set on a widget does not spread to its children, so each sample control gets it as
    // well as the box. setStyle takes no ownership; style_ keeps the object alive.
    for (QWidget* w : preview_->findChildren<QWidget*>())
        w->setStyle(style_.get());
    preview_->setStyle(style_.get());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &SkinDialog::Preview);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addWidget(list_);
    body->addWidget(preview_, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(body);
    lay->addWidget(buttons);

    // An index outside the list, such as -1 or 86, opens on skin 81, so there is a current row
    // from the start.
    list_->setCurrentRow(current >= 0 && current < kSkinCount ? current : kDefaultSkin);
    Preview(list_->currentRow());
}

SkinDialog::~SkinDialog() {
    // The controls must not outlive the style they draw with.
    delete preview_;
}

int SkinDialog::Selected() const {
    return list_->currentRow();
}

void SkinDialog::Preview(int index) {
    // The list reports row -1 when nothing is current; the last preview then stays.
    if (index < 0) return;
    preview_->setPalette(SkinPalette(index));
}

}  // namespace zd

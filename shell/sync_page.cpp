/*
 * Builds the synchronise page and passes what the user does on it to two helpers: PaneSync for
 * choosing folders, runs and drops, FolderCommands for the menu's work on folders. The
 * constructor's order matters: the panes need the path edits, both helpers need the panes, and
 * PaneSync takes an action that BuildMenu creates. Two pieces of state last between events:
 * leftIsSource_, which words the labels, and menuPane_, which remembers where the popup menu was
 * opened.
 */
#include "shell/sync_page.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "browser/path_edit.h"
#include "core/app.h"
#include "core/formatting.h"
#include "tasks/page_actions.h"
#include "tasks/run_control.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// Builds one half of the page without its tree and hands the label and the edit back through the
// reference arguments. They have no parent until the bar joins the pane's layout, and the pane has
// none until the splitter takes it.
QWidget* Pane(const char* name, QLabel*& role, const char* roleName, QLineEdit*& edit,
              const char* editName) {
    auto* pane = new QWidget;
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    role = new QLabel;
    role->setObjectName(roleName);
    edit = new QLineEdit;
    edit->setObjectName(editName);
    auto* bar = new QHBoxLayout;
    bar->addWidget(role);
    bar->addWidget(edit);
    layout->addLayout(bar);
    return pane;
}

// The bar's buttons after its edit: choose a folder, synchronise.
void BarButtons(App& app, QWidget* pane, QToolButton*& choose, const char* chooseName,
                QToolButton*& copy, const char* copyName) {
    // Relies on Pane having put the bar first in the layout; anything inserted ahead of it would
    // make the cast wrong.
    auto* bar = static_cast<QHBoxLayout*>(pane->layout()->itemAt(0)->layout());
    choose = NewButton(pane, chooseName, QStyle::SP_DirOpenIcon, app.strtab(kStrChooseFolder));
    // A folder reads only in its own colours: a one-colour glyph of it is a plain square.
    choose->setIcon(choose->style()->standardIcon(QStyle::SP_DirOpenIcon));
    copy = NewButton(pane, copyName, QStyle::SP_MediaPlay, app.strtab(kStrSynchronise));
    for (QToolButton* b : {choose, copy}) {
        b->setIconSize(QSize(16, 16));
        bar->addWidget(b);
    }
}

}  // namespace

SyncPage::SyncPage(App& app, DialogService& dialogs, RunControl& run, RootSources sources,
                   QWidget* parent)
    : QWidget(parent), app_(app) {
    SplitterEx_Copy = new QSplitter(Qt::Horizontal, this);
    SplitterEx_Copy->setObjectName("SplitterEx_Copy");
    Panel_Copy1 = Pane("Panel_Copy1", Label_Copy1, "Label_Copy1", Edit_CopyBtn1, "Edit_CopyBtn1");
    Panel_Copy2 = Pane("Panel_Copy2", Label_Copy2, "Label_Copy2", Edit_CopyBtn2, "Edit_CopyBtn2");
    BarButtons(app, Panel_Copy1, Button_CopyBtn1, "Button_CopyBtn1", Button_Copy1, "Button_Copy1");
    BarButtons(app, Panel_Copy2, Button_CopyBtn2, "Button_CopyBtn2", Button_Copy2, "Button_Copy2");
    SplitterEx_Copy->addWidget(Panel_Copy1);
    SplitterEx_Copy->addWidget(Panel_Copy2);
    // The hidden-folders rule is passed as a function that reads the option when called, not as a
    // value. It holds app by reference, so app must outlive the page.
    panes =
        new FolderPanes([&app] { return app.opt.PokCopySkrytiPap; }, {Panel_Copy1, Edit_CopyBtn1},
                        {Panel_Copy2, Edit_CopyBtn2}, std::move(sources), this);
    Panel_Copy1->layout()->addWidget(panes->TreeView1);
    Panel_Copy2->layout()->addWidget(panes->TreeView2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitterEx_Copy);

    commands = new FolderCommands(app, dialogs, *panes, this);
    BuildMenu(app, run);
    sync = new PaneSync(app, dialogs, *panes, PMT_ZapomnSync, this);
    ShowRoles();
    connect(sync, &PaneSync::directionChosen, this, [this](bool toRight) {
        leftIsSource_ = toRight;
        ShowRoles();
    });
    connect(Button_CopyBtn1, &QToolButton::clicked, this,
            [this] { sync->VibratPapku(Edit_CopyBtn1); });
    connect(Button_CopyBtn2, &QToolButton::clicked, this,
            [this] { sync->VibratPapku(Edit_CopyBtn2); });
    // The two buttons hand over the same edits in opposite order, which sets the direction.
    connect(Button_Copy1, &QToolButton::clicked, this,
            [this] { sync->SyncPaneley(Edit_CopyBtn1, Edit_CopyBtn2); });
    connect(Button_Copy2, &QToolButton::clicked, this,
            [this] { sync->SyncPaneley(Edit_CopyBtn2, Edit_CopyBtn1); });
    for (FolderPane* pane : {panes->TreeView1, panes->TreeView2}) {
        connect(pane, &FolderPane::dropped, this, [this, pane](FolderPane* from, const QPoint& at) {
            sync->BrositPapki(from, at, pane);
        });
    }
    // textEdited comes from typing only; a path put in with setText does not raise changed() here.
    for (QLineEdit* e : {Edit_CopyBtn1, Edit_CopyBtn2})
        connect(e, &QLineEdit::textEdited, this, &SyncPage::changed);
    // Their hint depends on the paths, so eventFilter composes it when it is asked for.
    for (QToolButton* b : {Button_Copy1, Button_Copy2})
        b->installEventFilter(this);
    connect(SplitterEx_Copy, &QSplitter::splitterMoved, this, &SyncPage::SplitterEx_CopyMoved);
}

// The settings page keeps the option items and their check boxes in step.
void SyncPage::BuildMenu(App& app, RunControl& run) {
    PopupMenu_Copy = new QMenu(this);
    PopupMenu_Copy->setObjectName("PopupMenu_Copy");
    QMenu* m = PopupMenu_Copy;
    QAction* pause = NewAction(m, "PMT_PauseZadanVse", {}, Qt::Key_Home);
    QAction* prerv = NewAction(m, "PMT_PrervZadanVse", app.strtab(kStrAbortAll), Qt::Key_End);
    FollowPause(pause, run, app.run.PauzaVse);
    connect(pause, &QAction::triggered, &run, &RunControl::PauzaVseSmena);
    connect(prerv, &QAction::triggered, &run, &RunControl::PrervatVse);
    m->addSeparator();
    Command(NewAction(m, "PMT_SozdatPapka", app.strtab(kStrNewFolder), Qt::Key_F7),
            &FolderCommands::NovayaPapka);
    rename_ = NewAction(m, "PMT_PerenamPapka", app.strtab(kStrRename), Qt::SHIFT | Qt::Key_F6);
    Command(rename_, &FolderCommands::PereimenovatPapku);
    move_ = NewAction(m, "PMT_PeremestPapka", app.strtab(kStrMove), Qt::Key_F6);
    Command(move_, &FolderCommands::PeremestitPapki);
    delete_ = NewAction(m, "PMT_UdalPapka", app.strtab(kStrDeleteFolder), Qt::Key_Delete);
    Command(delete_, &FolderCommands::UdalitPapki);
    Command(NewAction(m, "PMT_PoschitPapka", app.strtab(kStrMeasure)),
            &FolderCommands::PoschitatPapki);
    Command(NewAction(m, "PMT_OchistPapka", app.strtab(kStrClear), Qt::CTRL | Qt::Key_Delete),
            &FolderCommands::OchistitPapki);
    m->addSeparator();
    // The numbers are strtab indices. The first name is looked up again just below, which works
    // only while the action is a child of the menu under that exact name.
    for (auto [name, text] : {std::pair{"PMT_PokCopySkrytiPap", 51},
                              {"PMT_CopyOnlyFiles", 146},
                              {"PMT_CopyRandonFiles", 145},
                              {"PMT_NeUdal", 52}})
        NewAction(m, name, app.strtab(text))->setCheckable(true);
    // The open folders follow the hidden rule at once.
    connect(m->findChild<QAction*>("PMT_PokCopySkrytiPap"), &QAction::toggled, this,
            [this](bool show) { panes->Lister().SetShowHidden(show); });
    // Not stored: unticked at every start.
    PMT_ZapomnSync = NewAction(m, "PMT_ZapomnSync", app.strtab(kStrRememberRuns));
    PMT_ZapomnSync->setCheckable(true);
    for (FolderPane* pane : {panes->TreeView1, panes->TreeView2}) {
        // The same action objects serve the menu and both panes, so disabling one stops its
        // shortcut too. The list is taken at this point: an item added to the menu later would not
        // reach the panes.
        pane->addActions(m->actions());
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& at) {
            menuPane_ = pane;
            PopupMenu_Copy->popup(pane->viewport()->mapToGlobal(at));
        });
    }
    // The menu hides before its item fires: the pane it was opened on is forgotten afterwards.
    connect(PopupMenu_Copy, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { menuPane_ = nullptr; }); });
}

void SyncPage::Command(QAction* item, void (FolderCommands::*command)(FolderPane*)) {
    connect(item, &QAction::triggered, this, [this, command] {
        // From the menu: the pane it was opened on (the pointer chose it), wherever the menu
        // lies; by a shortcut: the pane with the keyboard focus, whatever the pointer rests on.
        FolderPane* pane = menuPane_ ? menuPane_.data() : commands->FocusedPane();
        // Forgotten before the command runs, so a shortcut pressed later goes by the focus again.
        // With no pane from either source nothing happens.
        menuPane_ = nullptr;
        if (pane) (commands->*command)(pane);
    });
}

// Reads the path edits on each call, so the hint shows what they hold now. A button other than
// Button_Copy1 is taken for Button_Copy2.
QString SyncPage::CopyHint(const QToolButton* button) const {
    const std::string left = PathText(Edit_CopyBtn1), right = PathText(Edit_CopyBtn2);
    // As the run's question writes it: the left pane's path first.
    const std::string pair =
        button == Button_Copy1 ? TekstPuti(left, right, true) : TekstPuti(right, left, false);
    return button->toolTip() + QStringLiteral("\n ") + Q(pair) + QStringLiteral(" ");
}

// The task editor's words for the two sides of a pair.
void SyncPage::ShowRoles() {
    // String 78 names the source and 79 the destination, so the labels carry opposite words. This
    // has to run again after a change of language.
    Label_Copy1->setText(Q(app_.strtab(leftIsSource_ ? 78 : 79)));
    Label_Copy2->setText(Q(app_.strtab(leftIsSource_ ? 79 : 78)));
}

bool SyncPage::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (event->type() != QEvent::ToolTip || (button != Button_Copy1 && button != Button_Copy2))
        return QWidget::eventFilter(watched, event);
    // The composed text is not stored as the button's tool tip, because CopyHint starts from that
    // and would add the pair again at each showing. Returning true stops the button from showing
    // its own plain hint.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), CopyHint(button), button);
    return true;
}

void SyncPage::EnableRunControls(bool enable) {
    for (QAction* a : {rename_, move_, delete_})
        a->setEnabled(enable);
    for (FolderPane* pane : {panes->TreeView1, panes->TreeView2})
        pane->setDragEnabled(enable);
    sync->EnableRuns(enable);
}

int SyncPage::PaneWidth() const {
    // Gives 0 when the left pane is folded away or there are no sizes; SetPaneWidth reads 0 as
    // half.
    return SplitterEx_Copy->sizes().value(0);
}

void SyncPage::SetPaneWidth(int width, int total) {
    // Leaves the right pane at least 1: of a total of 1000, width 1200 gives 999 and 1, 300 gives
    // 300 and 700, 0 gives 500 and 500. Both panes get a share only if total is 2 or more.
    const int left = width > 0 ? std::min(width, total - 1) : total / 2;
    // The splitter shares out its own width in these proportions.
    SplitterEx_Copy->setSizes({left, std::max(total - left, 1)});
}

// The right pane may start neither far right of two thirds of the window nor left of 250.
void SyncPage::SplitterEx_CopyMoved() {
    const int windowWidth = window()->width();
    const int left = Panel_Copy2->mapTo(window(), QPoint(0, 0)).x();
    // In a window 1200 wide this is 792. The slack of 10 below lets the right pane start as far as
    // 802 before the left one is cut to 792.
    const int most = static_cast<int>(windowWidth * 0.66);
    const int room = SplitterEx_Copy->width() - SplitterEx_Copy->handleWidth();
    // Silences the splitter while its sizes are corrected, so a correction cannot come back here
    // as a new move; changed() is sent by the page and still goes out.
    const QSignalBlocker block(SplitterEx_Copy);
    if (left > most + 10) SplitterEx_Copy->setSizes({most, std::max(room - most, 1)});
    // Both tests use the position from before any correction. Where a narrow window meets both,
    // this one runs last and its 260 holds.
    if (left < 250) SplitterEx_Copy->setSizes({260, std::max(room - 260, 1)});
    emit changed();
}

}  // namespace zd

/*
 * Makes the plan of one queued task and shows it as a table in a modal dialog that is opened from
 * a yes/no question. The dialog owns the plan; the model keeps a pointer to it and a vector of row
 * indexes, and the view asks the model for texts, fonts and colours cell by cell. Choosing a task
 * detaches the model, overwrites the plan and attaches it again, in that order. Sorting rearranges
 * the indexes alone, and the kind of action outranks the chosen column.
 */
#include "tasks/run_preview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "core/formatting.h"
#include "sync/scan.h"
#include "sync/taskrun.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// Deletions stand out: they are what cannot be undone.
const QColor kUdalitFon(255, 215, 215);
const QColor kUdalitTekst(150, 0, 0);

// The enum's number serves as sort rank, as index into kZnak and as offset from kStrExtra, so
// reordering Deistvie changes all three.
int Rank(Deistvie act) {
    return static_cast<int>(act);  // delete, add, replace
}

}  // namespace

PlanModel::PlanModel(const App& app, QObject* parent) : QAbstractTableModel(parent), app_(app) {}

void PlanModel::SetPlan(const PlanZadan* plan) {
    beginResetModel();
    plan_ = plan;
    // Without a plan there are no rows, which keeps data() away from the null pointer: rowCount
    // counts order_, not the plan.
    order_.resize(plan ? plan->size() : 0);
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

// Maps a displayed row to its plan entry through order_. Needs a plan and a row from 0 to
// rowCount() - 1; nothing is checked here.
const PunktPlana& PlanModel::Punkt(int row) const {
    return (*plan_)[static_cast<std::size_t>(order_[static_cast<std::size_t>(row)])];
}

int PlanModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int PlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant PlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PunktPlana& p = Punkt(index.row());
    const bool udalit = p.act == Deistvie::Udalit;
    switch (role) {
        case Qt::DisplayRole:
            return Text(p, index.column());
        case Qt::TextAlignmentRole:
            return index.column() == kRazmer ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return udalit ? QVariant(kUdalitFon) : QVariant();
        case Qt::ForegroundRole:
            return udalit ? QVariant(kUdalitTekst) : QVariant();
        case Qt::FontRole: {
            if (!udalit || index.column() != kDeistvie) return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        default:
            return {};
    }
}

QVariant PlanModel::Text(const PunktPlana& p, int column) const {
    const bool folder = p.entry->IsFolder();
    switch (column) {
        case kDeistvie: {
            // One sign per rank: 0 gives the cross, 1 the plus, 2 the circling arrow. The index is
            // unchecked, so another action needs another sign.
            static const char* const kZnak[] = {"\u2716 ", "+ ", "\u21bb "};
            return QString::fromUtf8(kZnak[Rank(p.act)]) + Q(app_.strtab(kStrExtra + Rank(p.act)));
        }
        case kPut:
            return Q(plan_->Path(p)) + (folder ? QStringLiteral("/") : QString());
        case kRazmer:
            return folder ? QString() : Q(FormatRazmer(app_, p.entry->Size));
        default:
            return Q(TekstDataVremyaPolnyi(app_, p.entry->DT()));
    }
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // String-table entries in the order of enum Column. A column added without a caption would be
    // zero-filled and show entry 0.
    static const int kCaption[kColumns] = {133, 86, 85, 44};
    return Q(app_.strtab(kCaption[section]));
}

void PlanModel::sort(int column, Qt::SortOrder order) {
    // Enabling sorting in the view can ask for a sort before the first plan is set.
    if (!plan_) return;
    emit layoutAboutToBeChanged();
    // Each sort starts from the plan's order, so ties fall back to that order and not to the
    // previous sort.
    std::iota(order_.begin(), order_.end(), 0);
    const PlanZadan& plan = *plan_;
    const bool down = order == Qt::DescendingOrder;
    const auto key = [&](const PunktPlana& a, const PunktPlana& b) {
        switch (column) {
            case kPut:
                return plan.PathLess(a, b);
            case kRazmer:
                return a.entry->Size < b.entry->Size;
            case kVremya:
                return a.entry->Mtime < b.entry->Mtime;
            default:
                // For -1 and the action column no two entries differ; the stable sort then leaves
                // the plan's order within each action.
                return false;
        }
    };
    std::stable_sort(order_.begin(), order_.end(), [&](std::int32_t i, std::int32_t j) {
        const PunktPlana& a = plan[static_cast<std::size_t>(i)];
        const PunktPlana& b = plan[static_cast<std::size_t>(j)];
        // Compared before the direction is looked at, so a descending sort does not move deletions
        // to the end.
        if (a.act != b.act) return Rank(a.act) < Rank(b.act);
        // Descending swaps the arguments instead of negating the result: for two sizes of 5 both
        // calls must be false, or the ordering would be invalid for stable_sort.
        return down ? key(b, a) : key(a, b);
    });
    emit layoutChanged();
}

RunPreview::RunPreview(App& app, std::vector<const QueuedRun*> tasks, const Options& options,
                       QWidget* parent)
    : QDialog(parent), app_(app), tasks_(std::move(tasks)), options_(options) {
    setObjectName("RunPreview");
    setWindowTitle(Q(app.strtab(kStrDetails)));
    auto* layout = new QVBoxLayout(this);
    if (tasks_.size() > 1) {
        auto* choice = new QComboBox(this);
        for (const QueuedRun* t : tasks_)
            choice->addItem(Q(TekstPuti(t->Otkuda, t->Kuda, true)));
        // Connected after the items are in: the first addItem changes the current index, and
        // ShowTask would then run before the labels, view and model exist.
        connect(choice, &QComboBox::currentIndexChanged, this, &RunPreview::ShowTask);
        layout->addWidget(choice);
    }
    otkuda_ = new QLabel(this);
    kopiya_ = new QLabel(this);
    for (QLabel* l : {otkuda_, kopiya_}) {
        // A path is shown literally, even if it contains something that looks like markup.
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(l);
    }
    QFont bold = kopiya_->font();
    bold.setBold(true);
    kopiya_->setFont(bold);
    if (options_.UdalvKorzin) {
        // Where the extra entries go: the option's own caption says it.
        auto* korzina =
            new QLabel(QString::fromUtf8("\u2716 ") + Q(app.strtab(kStrUseTrash)), this);
        korzina->setObjectName("Label_Korzina");
        layout->addWidget(korzina);
    }
    model_ = new PlanModel(app, this);
    view_ = new QTableView(this);
    view_->setObjectName("PlanView");
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing measures the rows, however many.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    // Clear the sort column before sorting is enabled, since enabling it sorts by the current one
    // at once.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->setSortingEnabled(true);
    view_->setColumnWidth(PlanModel::kDeistvie, 150);
    view_->setColumnWidth(PlanModel::kPut, 420);
    view_->setColumnWidth(PlanModel::kRazmer, 100);
    view_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(view_, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Q(app.strtab(kStrClose)), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 520);
    // Comes last because ShowTask uses the labels, the view and the model built above.
    ShowTask(0);
}

void RunPreview::ShowTask(int i) {
    // A combo box without a current item reports -1; an empty task list also ends here, on the
    // constructor's call with 0.
    if (i < 0 || static_cast<std::size_t>(i) >= tasks_.size()) return;
    const QueuedRun& t = *tasks_[static_cast<std::size_t>(i)];
    otkuda_->setText(Q(app_.strtab(kStrSource)) + ": " + Q(t.Otkuda));
    kopiya_->setText(Q(app_.strtab(kStrDestination)) + ": " + Q(PapkaRaboty(options_, t)));
    // The next plan arrives in its own order, so no column may still be marked as sorted.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    model_->SetPlan(nullptr);  // the walks that make the next one may let the view repaint
    {
        // The block limits run's lifetime to the making of the plan; it is gone before the view
        // reads the result.
        const RunOptions run(options_);
        plan_ = PlanZadachi(app_, t);
    }
    model_->SetPlan(&plan_);
}

bool SprositZapusk(App& app, DialogService& dialogs, QWidget* parent, const QString& text,
                   const QString& caption, const std::vector<const QueuedRun*>& tasks,
                   const Options& options) {
    // Captures by reference, so it may be called only while SprositZapusk is running. Each call
    // makes a new preview, and exec() holds until that is closed.
    const auto show = [&](QWidget* box) {
        RunPreview preview(app, tasks, options, box);
        preview.exec();
    };
    const Answer a = dialogs.ShowWithDetails(parent, text, caption, 0, BoxButtons::YesNo,
                                             Q(app.strtab(kStrDetails)), show);
    return a == Answer::Yes;
}

}  // namespace zd

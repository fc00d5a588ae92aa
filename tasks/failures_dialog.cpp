/*
 * Fills a read-only table with the failed operations of one synchronisation, a row for each, and
 * builds the two captions that point to it. Texts are looked up when a function is called, so an
 * open dialog keeps the language it was opened in. The constructor copies every string into table
 * items, so the failures list need not outlive it.
 */
#include "tasks/failures_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/qstr.h"

namespace zd {

QString TekstMenuSboi(const App& app) {
    return Q(app.strtab(kStrFailures)) + QStringLiteral("…");
}

QString TekstSboev(const App& app, std::size_t n) {
    return Q(app.strtab(kStrErrorCount)) + QStringLiteral(": %1").arg(n);
}

FailuresDialog::FailuresDialog(const App& app, const QString& pair, const SpisokSboev& failures,
                               QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(static_cast<int>(failures.size()), 3, this)) {
    setObjectName(QStringLiteral("Dialog_Sboi"));
    setWindowTitle(Q(app.strtab(kStrFailures)) + QStringLiteral("  -  ") + pair);
    table_->setObjectName(QStringLiteral("Table_Sboi"));
    table_->setHorizontalHeaderLabels({Q(app.strtab(kStrFailurePath)),
                                       Q(app.strtab(kStrFailureOperation)),
                                       Q(app.strtab(kStrFailureError))});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    int row = 0;
    for (const FailedOp& f : failures) {
        int col = 0;
        // The order of these fields must match the header labels set above.
        for (const std::string* text : {&f.path, &f.op, &f.error})
            table_->setItem(row, col++, new QTableWidgetItem(Q(*text)));
        ++row;
    }
    // Widths are measured from the cells, so this has to come after the rows are filled.
    table_->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close carries the reject role: the box emits rejected for it, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(760, 360);
}

}  // namespace zd

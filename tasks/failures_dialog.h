// The failed file operations of one synchronisation: path, operation, error. Opened from the
// history's popup menu for a row that has any.
#pragma once

#include <QDialog>

#include "core/app.h"

class QTableWidget;

namespace zd {

// Texts of the failures view.
QString TekstMenuSboi(const App& app);              // the menu item
QString TekstSboev(const App& app, std::size_t n);  // the history row's tooltip

class FailuresDialog final : public QDialog {
    Q_OBJECT
  public:
    // pair: the synchronisation's path text, shown in the title.
    FailuresDialog(const App& app, const QString& pair, const SpisokSboev& failures,
                   QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }

  private:
    QTableWidget* table_;
};

}  // namespace zd

// The page "Синхронизация": the two folder panes side by side with the path fields above
// them. The panes' trees and commands come with the folder browser.
#pragma once

#include <QWidget>

class QLineEdit;
class QSplitter;

namespace zd {

class SyncPage final : public QWidget {
    Q_OBJECT
  public:
    explicit SyncPage(QWidget* parent = nullptr);

    QLineEdit* Edit_CopyBtn1;
    QLineEdit* Edit_CopyBtn2;
    QWidget* Panel_Copy1;
    QWidget* Panel_Copy2;
    QSplitter* SplitterEx_Copy;

    int PaneWidth() const;
    // The left pane's width out of total; 0 or less: half.
    void SetPaneWidth(int width, int total);

  signals:
    void changed();
};

}  // namespace zd

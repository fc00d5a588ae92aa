// The skin selection dialog: the list of skins and a preview of a few controls in the skin
// under the cursor. Nothing changes outside the dialog until the caller applies the choice.
#pragma once

#include <QDialog>
#include <memory>

class QListWidget;
class QStyle;

namespace zd {

class SkinDialog final : public QDialog {
    Q_OBJECT
  public:
    SkinDialog(QWidget* parent, const QString& title, int current);
    ~SkinDialog() override;

    int Selected() const;

  private:
    void Preview(int index);

    QListWidget* list_;
    QWidget* preview_;
    std::unique_ptr<QStyle> style_;  // the previewed controls draw with it
};

}  // namespace zd

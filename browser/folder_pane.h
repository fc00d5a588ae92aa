// One folder pane: a tree view of the volumes and their folders over its own model, listed
// when a node expands and kept up to date by the shared folder lister. The page has two of
// them.
#pragma once

#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "browser/folder_model.h"

class QLineEdit;

namespace zd {

class FolderPane final : public QTreeView {
    Q_OBJECT
  public:
    struct Setup {
        FolderLister* lister = nullptr;
        std::function<bool()> showHidden;  // PokCopySkrytiPap
        QLineEdit* edit = nullptr;         // the pane's own path edit
    };
    FolderPane(Setup setup, QWidget* parent = nullptr);
    ~FolderPane() override;

    FolderModel* Model() const { return model_; }
    QLineEdit* Edit() const { return setup_.edit; }

    // The node's folder (see FolderModel::PutUzla).
    std::string PutUzla(const QModelIndex& index) const { return model_->PutUzla(index); }
    // Every node of the pane that shows the folder.
    std::vector<QModelIndex> NaitiUzel(const std::string& path) const {
        return model_->NaitiUzel(path);
    }
    // The selected nodes, in the order they were selected.
    std::vector<QModelIndex> SelectedNodes() const;
    // The node that shows the folder now, a selected one first; invalid when none does.
    QModelIndex NodeAgain(const std::string& folder) const;

  signals:
    // Folders of the other pane were dropped at pos (in viewport coordinates).
    void dropped(FolderPane* from, const QPoint& pos);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    // A keyboard move makes another node current: the edit follows it.
    void keyPressEvent(QKeyEvent* event) override;
    // Drops come only from the other pane and only as copies: a move would make the other
    // pane remove the dragged nodes, and the base drop would hand the model the data.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void Expanded(const QModelIndex& index);
    void WriteEdit(const QModelIndex& index);
    void KeepSiblingsSelected();
    // The pane a drag comes from when it is the other pane; else null.
    FolderPane* OtherSource(const QDropEvent* event) const;

    Setup setup_;
    FolderModel* model_;
};

}  // namespace zd

// Synchronising from the panes: the bars' synchronise and choose-folder buttons, folders
// dropped from one pane onto the other, and drops remembered as daily tasks.
#pragma once

#include <QObject>
#include <string>

#include "browser/folder_panes.h"
#include "core/app.h"
#include "ui/dialogs.h"

class QAction;
class QLineEdit;

namespace zd {

// The run question (entry 63 with the pair's text); on Yes one new run-queue entry for the
// pair. True when the entry was queued.
bool PodtverditZapusk(App& app, const std::string& source, const std::string& dest,
                      const std::string& text);

// Pairs that must never run, by the run's own rule (CopyNests): the destination copy (the
// source's name inside dest) is the source, lies inside it or holds it. The source "/" is one:
// its copy has no name and is dest itself.
bool ZapretnayaPara(const std::string& source, const std::string& dest);

class PaneSync final : public QObject {
    Q_OBJECT
  public:
    // zapomnSync: the check item PMT_ZapomnSync.
    PaneSync(App& app, DialogService& dialogs, FolderPanes& panes, QAction* zapomnSync,
             QObject* parent = nullptr);

    // One folder chooser for every choose-folder button; a cancelled choice changes nothing.
    void VibratPapku(QLineEdit* edit);
    void SyncPaneley(QLineEdit* source, QLineEdit* dest);
    // Folders selected in source dropped at pos (viewport coordinates) of target.
    void BrositPapki(FolderPane* source, const QPoint& pos, FolderPane* target);
    void ZapomnitSync(const std::string& source, const std::string& dest);
    // Whether the run controls are enabled (they are until the window says otherwise).
    void EnableRuns(bool enable) { runsEnabled_ = enable; }

  signals:
    // A remembered pair joined the task list, last.
    void taskAdded();
    // The user chose a pair to run, copying into the right pane or into the left one.
    void directionChosen(bool toRight);

  private:
    bool MozhnoZapuskat() const;
    // ZapretnayaPara, and if so the user is told (entry 122 with the pair's text).
    bool Refused(const std::string& source, const std::string& dest, const std::string& text);

    App& app_;
    DialogService& dialogs_;
    FolderPanes& panes_;
    QAction* zapomnSync_;
    bool runsEnabled_ = true;
};

}  // namespace zd

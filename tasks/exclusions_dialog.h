// The task editor's small editor of what a task leaves out: its patterns (gitignore syntax, one
// a line), the switch that deletes excluded entries from the copy, and a live count of what the
// patterns leave out of the source, counted on a thread of its own and started again (the old
// count cancelled) whenever the patterns change.
#pragma once

#include <QDialog>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTimer;

namespace zd {

// Patterns as the editor's lines and back: bytes that are not UTF-8 survive both ways.
QString PatternsText(const std::vector<std::string>& patterns);
std::vector<std::string> PatternsOfText(const QString& text);

class ExclusionsDialog final : public QDialog {
    Q_OBJECT
  public:
    // source: the task's source folder as the editor holds it now.
    ExclusionsDialog(App& app, std::string source, const std::vector<std::string>& patterns,
                     bool deleteExcluded, QWidget* parent = nullptr);
    // The list every task leaves out (the settings page): the patterns only, nothing counted.
    ExclusionsDialog(App& app, const std::vector<std::string>& patterns, QWidget* parent = nullptr);
    ~ExclusionsDialog() override;

    std::vector<std::string> Patterns() const;
    bool DeleteExcluded() const;
    // The count shown, once counted ("" while counting).
    QString CountText() const;

  private:
    void StartCount();
    void Counted(unsigned generation, QString text);

    App& app_;
    const std::string source_;
    QPlainTextEdit* edit_;
    QCheckBox* deleteExcluded_;
    QLabel* count_;
    QTimer* delay_;
    std::jthread counter_;
    unsigned generation_ = 0;  // of the count in progress; a finished older one is dropped
    bool counted_ = false;
};

}  // namespace zd

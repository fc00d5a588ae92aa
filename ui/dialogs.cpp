/*
 * Asks the user for an answer, a text or a folder, in two ways. MessageBoxDialogs opens modal Qt
 * windows and waits; ScriptedDialogs opens none, records each request in shown and replies from
 * queues filled beforehand. In the first, Show is a ShowWithDetails without details; in the
 * second, ShowWithDetails ends in Show, so both kinds of box land in the same record.
 */
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/faces.h"

namespace zd {

Answer MessageBoxDialogs::Show(QWidget* parent, const QString& text, const QString& caption,
                               int picture, BoxButtons buttons) {
    return ShowWithDetails(parent, text, caption, picture, buttons, {}, {});
}

Answer MessageBoxDialogs::ShowWithDetails(QWidget* parent, const QString& text,
                                          const QString& caption, int picture, BoxButtons buttons,
                                          const QString& label,
                                          const std::function<void(QWidget*)>& details) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIconPixmap(FacePixmap(picture, 64));
    switch (buttons) {
        case BoxButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Esc or closing the window counts as No, so dismissing the question never agrees to
            // it.
            box.setEscapeButton(QMessageBox::No);
            break;
        case BoxButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // With three buttons, dismissal means Cancel, which callers can tell apart from a
            // deliberate No.
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    if (russianButtons) {
        const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
            {QMessageBox::Yes, "&Да"},
            {QMessageBox::No, "&Нет"},
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Cancel, "Отмена"}};
        // The table covers all button sets: button() returns null for one this box does not have,
        // and that caption is skipped. The & marks the letter used as the keyboard shortcut.
        for (const auto& [b, word] : captions)
            if (QAbstractButton* button = box.button(b)) button->setText(QString::fromUtf8(word));
    }
    if (details) {
        QPushButton* more = box.addButton(label, QMessageBox::ActionRole);
        // Without the box's own connection the button leaves the box open.
        more->disconnect();
        // Capturing by reference is sound because exec() below blocks, so box and details outlive
        // every click. The box is passed on to serve as parent for what details opens.
        QObject::connect(more, &QPushButton::clicked, &box, [&box, &details] { details(&box); });
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            // OK arrives here as well, having no case of its own. For a question, any unexpected
            // result falls back to No.
            return buttons == BoxButtons::Ok ? Answer::Ok : Answer::No;
    }
}

Answer ScriptedDialogs::ShowWithDetails(QWidget* parent, const QString& text,
                                        const QString& caption, int picture, BoxButtons buttons,
                                        const QString& label,
                                        const std::function<void(QWidget*)>& details) {
    detailsLabel = label;
    // Runs details as if its button had been clicked, with no parent window and before the box is
    // recorded. An empty function would throw here, so openDetails needs a callable one.
    if (openDetails) details(nullptr);
    return Show(parent, text, caption, picture, buttons);
}

std::optional<QString> MessageBoxDialogs::InputText(QWidget* parent, const QString& caption,
                                                    const QString& prompt, const QString& text) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    if (russianButtons) dialog.setCancelButtonText(QString::fromUtf8("Отмена"));
    // Cancelling gives nullopt, which differs from accepting an empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::optional<std::string> MessageBoxDialogs::ChooseFolder(QWidget* parent, const QString& title) {
    // Qt's own dialog: the desktop's may resolve a symlinked folder to its target, and the
    // copy is named after the folder the user picked.
    // Before the first choice: the home folder.
    const QString start = lastFolder_.empty()
                              ? QDir::homePath()
                              : QFile::decodeName(QByteArray::fromStdString(lastFolder_));
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks |
                      QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Kept in the file system's own encoding and decoded again for the next start folder. A
    // cancelled dialog returns earlier and leaves the previous choice in place.
    lastFolder_ = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    return lastFolder_;
}

Answer ScriptedDialogs::Show(QWidget*, const QString& text, const QString& caption, int picture,
                             BoxButtons buttons) {
    shown.push_back({text, caption, picture, buttons});
    // The hook runs after the recording and before the queue is read, so it can inspect this box
    // and still add the answer to it.
    if (whileShown) whileShown();
    if (buttons == BoxButtons::Ok) return Answer::Ok;
    // An OK box uses up no answer, and an empty queue means Yes. With only No queued, an OK box
    // followed by two questions returns Ok, No, Yes.
    if (answers.empty()) return Answer::Yes;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::InputText(QWidget*, const QString& caption,
                                                  const QString& prompt, const QString& text) {
    shown.push_back({prompt, caption, 0, BoxButtons::Ok});
    if (whileShown) whileShown();
    // With nothing queued, the offered text comes back, as if OK were pressed without editing.
    if (texts.empty()) return text;
    const QString typed = texts.front();
    texts.pop_front();
    // A null QString scripts a cancel; an empty but non-null one is an accepted empty text.
    if (typed.isNull()) return std::nullopt;
    return typed;
}

std::optional<std::string> ScriptedDialogs::ChooseFolder(QWidget*, const QString& title) {
    shown.push_back({{}, title, 0, BoxButtons::Ok});
    if (whileShown) whileShown();
    // An empty queue means the user cancelled, unlike in InputText, where it accepts.
    if (folders.empty()) return std::nullopt;
    auto folder = folders.front();
    folders.pop_front();
    return folder;
}

}  // namespace zd

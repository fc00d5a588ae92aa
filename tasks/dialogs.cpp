/*
 * Shows the program's questions as real message boxes, or answers them from a script that records
 * what was asked. In both classes one of the two methods does the work and the other forwards to
 * it: the real Show passes empty details, while the scripted ShowWithDetails handles the extra
 * button and then calls Show.
 */
#include "tasks/dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "tasks/faces.h"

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
            // Escape or closing the window counts as No here and as Cancel in the three-button
            // box, so dismissing a question never means Yes.
            box.setEscapeButton(QMessageBox::No);
            break;
        case BoxButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    if (russianButtons) {
        const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
            {QMessageBox::Yes, "&Да"},
            {QMessageBox::No, "&Нет"},
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Cancel, "Отмена"}};
        // box.button gives null for a button the box does not have, so one table serves all three
        // button sets.
        for (const auto& [b, word] : captions)
            if (QAbstractButton* button = box.button(b)) button->setText(QString::fromUtf8(word));
    }
    if (details) {
        QPushButton* more = box.addButton(label, QMessageBox::ActionRole);
        // Without the box's own connection the button leaves the box open.
        more->disconnect();
        // This must come after the disconnect, which would remove this connection too. Capturing
        // by reference is sound because box and details both outlive exec.
        QObject::connect(more, &QPushButton::clicked, &box, [&box, &details] { details(&box); });
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        // Ok has no case of its own: it lands here and becomes Answer::Ok. In a Yes/No box any
        // other result counts as No.
        default:
            return buttons == BoxButtons::Ok ? Answer::Ok : Answer::No;
    }
}

Answer ScriptedDialogs::ShowWithDetails(QWidget* parent, const QString& text,
                                        const QString& caption, int picture, BoxButtons buttons,
                                        const QString& label,
                                        const std::function<void(QWidget*)>& details) {
    detailsLabel = label;
    // A script has no box to hand over, so details must accept a null parent. With openDetails set
    // it must also be callable, since calling an empty std::function throws.
    if (openDetails) details(nullptr);
    return Show(parent, text, caption, picture, buttons);
}

Answer ScriptedDialogs::Show(QWidget*, const QString& text, const QString& caption, int picture,
                             BoxButtons buttons) {
    shown.push_back({text, caption, picture, buttons});
    // Runs after the box is recorded and before its answer is chosen, so the callback can look at
    // shown.back() and still push an answer for this box.
    if (whileShown) whileShown();
    // An Ok box uses up no scripted answer: with answers {No}, an Ok box followed by a Yes/No box
    // gives Ok, then No.
    if (buttons == BoxButtons::Ok) return Answer::Ok;
    if (answers.empty()) return Answer::Yes;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace zd

// Every modal message box of the program goes through one DialogService, so tests can script
// the answers.
#pragma once

#include <QString>
#include <deque>
#include <functional>

class QWidget;

namespace zd {

enum class Answer { Ok, Yes, No, Cancel };
enum class BoxButtons { Ok, YesNo, YesNoCancel };

class DialogService {
  public:
    virtual ~DialogService() = default;
    // picture: 0 neutral face, 1 frightened face, 2 laughing face.
    virtual Answer Show(QWidget* parent, const QString& text, const QString& caption, int picture,
                        BoxButtons buttons) = 0;
    // The same box with one more button, label, that calls details(box) and leaves the box
    // open. By default the box without it.
    virtual Answer ShowWithDetails(QWidget* parent, const QString& text, const QString& caption,
                                   int picture, BoxButtons buttons, const QString& /*label*/,
                                   const std::function<void(QWidget*)>& /*details*/) {
        return Show(parent, text, caption, picture, buttons);
    }
};

// Real message boxes with the three face pictures.
class MessageBoxDialogs final : public DialogService {
  public:
    // Button captions in Russian while a built-in language is in force; the toolkit's own
    // otherwise.
    bool russianButtons = true;

    Answer Show(QWidget* parent, const QString& text, const QString& caption, int picture,
                BoxButtons buttons) override;
    Answer ShowWithDetails(QWidget* parent, const QString& text, const QString& caption,
                           int picture, BoxButtons buttons, const QString& label,
                           const std::function<void(QWidget*)>& details) override;
};

// Answers from a script (Yes, or Ok, once it runs out) and remembers what was asked.
class ScriptedDialogs final : public DialogService {
  public:
    struct Shown {
        QString text, caption;
        int picture;
        BoxButtons buttons;
    };
    Answer Show(QWidget* parent, const QString& text, const QString& caption, int picture,
                BoxButtons buttons) override;
    // Remembers the extra button's label; runs details once when openDetails is set.
    Answer ShowWithDetails(QWidget* parent, const QString& text, const QString& caption,
                           int picture, BoxButtons buttons, const QString& label,
                           const std::function<void(QWidget*)>& details) override;

    std::deque<Answer> answers;
    bool openDetails = false;
    QString detailsLabel;
    std::deque<Shown> shown;
    // Runs while a box is "open", as the events a real box processes would.
    std::function<void()> whileShown;
};

}  // namespace zd

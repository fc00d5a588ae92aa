// Every modal message box of the program goes through one DialogService, so tests can script
// the answers.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>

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
    // A line of text typed by the user, starting from text; nothing when cancelled.
    virtual std::optional<QString> InputText(QWidget* parent, const QString& caption,
                                             const QString& prompt, const QString& text) = 0;
    // A folder, as the bytes of its path, symlinks not resolved. Opens at the folder confirmed
    // last; nothing when cancelled.
    virtual std::optional<std::string> ChooseFolder(QWidget* parent, const QString& title) = 0;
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
    std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& text) override;
    std::optional<std::string> ChooseFolder(QWidget* parent, const QString& title) override;

  private:
    std::string lastFolder_;  // the folder confirmed last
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
    // The next of texts (a null text: cancelled); the text itself once they run out.
    std::optional<QString> InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& text) override;
    // The next of folders; cancelled once they run out.
    std::optional<std::string> ChooseFolder(QWidget* parent, const QString& title) override;

    std::deque<Answer> answers;
    bool openDetails = false;
    QString detailsLabel;
    std::deque<QString> texts;
    std::deque<std::optional<std::string>> folders;
    std::deque<Shown> shown;
    // Runs while a box is "open", as the events a real box processes would.
    std::function<void()> whileShown;
};

}  // namespace zd

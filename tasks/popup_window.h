// AdvAlertWindow1: the popup that reports finished synchronisations. A frameless window in the
// lower right corner of the screen that keeps a list of messages (simple rich text: <b>, <br>,
// a centred paragraph), shows the newest, pages through the others, and hides itself after its
// display time with a short fade. Messages it has shown are not kept once it hides.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "tasks/popup_style.h"

class QHBoxLayout;
class QIcon;
class QLabel;
class QToolButton;

namespace zd {

enum class PopupButton { Close, Next, Previous, Delete };

class PopupWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit PopupWindow(QWidget* parent = nullptr);

    // Adds a message, makes it the active one and shows the window.
    void DobavVspOkno(const QString& text);
    // Drops every message and hides the window.
    void DropAll();
    // Time the window stays before it fades out (VremPokVspOkn × 1000).
    void SetDisplayTime(int ms);
    int DisplayTime() const { return displayTime_; }
    // Style from the skin index, size from the screen (the window's own screen by default).
    void StilVspOkna(int skinIndex, QSize screenSize = QSize());
    PopupStyle Style() const { return style_; }

    // Hints are shown as given (the language code pads them).
    void SetHint(PopupButton button, const QString& hint);
    QString Hint(PopupButton button) const;
    // The counter: the first "%d" becomes the message's number, the second the count.
    void SetCounterFormat(const QString& format);

    int Count() const { return static_cast<int>(messages_.size()); }
    int Current() const { return current_; }  // -1 without messages
    QStringList Messages() const { return messages_; }
    QString CounterText() const;
    QString CurrentText() const;

    void Next();
    void Previous();
    void DeleteCurrent();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The close button: every message is dropped.
    void AdvAlertWindow1Close();
    void BuildControls();
    QToolButton* AddButton(const char* name, const QIcon& icon);
    QToolButton* ButtonOf(PopupButton button) const;
    void ShowCurrent();
    void PlaceInCorner();
    void StartDisplay();
    void FadeStep();

    QStringList messages_;
    int current_ = -1;
    QString counterFormat_;
    int displayTime_ = 10000;
    PopupStyle style_ = PopupStyle::Terminal;
    QTimer hideTimer_;
    QTimer fadeTimer_;
    int alpha_ = 0;

    QHBoxLayout* captionRow_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* counter_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* close_ = nullptr;
};

// "%d из %d" with its two numbers put in; other "%" sequences stay as they are.
QString FormatCounter(const QString& format, int number, int count);

}  // namespace zd

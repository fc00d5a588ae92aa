// Building blocks of the task page's menus and buttons.
#pragma once

#include <QKeySequence>
#include <QStyle>
#include <string>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace zd {

class RunControl;

// A menu item named name; with a shortcut it acts while the widget carrying the menu (or a
// child of it) has the focus.
QAction* NewAction(QMenu* menu, const char* name, const std::string& text,
                   const QKeySequence& key = {});
// An image button (a Glyph of image) with its hint padded by one blank on each side.
QToolButton* NewButton(QWidget* parent, const char* name, QStyle::StandardPixmap image,
                       const std::string& hint);
// A one-colour picture of the style (run, pause, stop) drawn in the text colour of the skin in
// force when it is painted, so that it reads on dark skins too.
QIcon Glyph(QStyle::StandardPixmap image);
// Image 55 while paused, image 56 while running.
QIcon PauseIcon(bool paused);
// Keeps the item's caption and image on the pause state now in force.
void FollowPause(QAction* item, RunControl& run, bool pausedNow);

}  // namespace zd

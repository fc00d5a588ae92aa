// Looks of the popup report window: the style each skin asks for, its colours, and the
// window's size on a given screen.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

namespace zd {

enum class PopupStyle {
    Office2007Luna,
    Office2010Black,
    Office2010Silver,
    Office2010Blue,
    Office2013White,
    Windows7,
    Windows8,
    Terminal,
};

// The colours a style paints the window with: a vertical gradient, a border and a caption
// strip (which also marks pressed buttons).
struct PopupColours {
    QColor top;
    QColor bottom;
    QColor border;
    QColor caption;
    QColor text;
};

PopupStyle PopupStyleForSkin(int skinIndex);
QString PopupStyleName(PopupStyle style);
PopupColours PopupColoursOf(PopupStyle style);
// A sixth of the screen's height and a quarter of its width, at least 550 × 160.
QSize PopupSizeForScreen(QSize screen);

}  // namespace zd

/*
 * Fixed lookups that lead from a skin number to a popup style, and from the style to its name and
 * colours, plus the rule for the window's size. Nothing is stored, so the same input gives the
 * same result. Terminal is the fallback throughout.
 */
#include "tasks/popup_style.h"

#include <algorithm>

namespace zd {

// Several skins may share a style: 43 and 45 both give Office2010Black. An index not listed,
// negative ones included, gives Terminal.
PopupStyle PopupStyleForSkin(int skinIndex) {
    switch (skinIndex) {
        case 42:
            return PopupStyle::Office2007Luna;
        case 43:
        case 45:
            return PopupStyle::Office2010Black;
        case 44:
        case 47:
            return PopupStyle::Office2010Silver;
        case 46:
            return PopupStyle::Office2010Blue;
        case 48:
        case 49:
        case 50:
        case 51:
            return PopupStyle::Office2013White;
        case 77:
            return PopupStyle::Windows7;
        case 80:
            return PopupStyle::Windows8;
        default:
            return PopupStyle::Terminal;
    }
}

// Without a default label the compiler can warn when a new style is not handled. Terminal leaves
// the switch and shares the final return with values outside the enum.
QString PopupStyleName(PopupStyle style) {
    switch (style) {
        case PopupStyle::Office2007Luna:
            return QStringLiteral("Office2007Luna");
        case PopupStyle::Office2010Black:
            return QStringLiteral("Office2010Black");
        case PopupStyle::Office2010Silver:
            return QStringLiteral("Office2010Silver");
        case PopupStyle::Office2010Blue:
            return QStringLiteral("Office2010Blue");
        case PopupStyle::Office2013White:
            return QStringLiteral("Office2013White");
        case PopupStyle::Windows7:
            return QStringLiteral("Windows7");
        case PopupStyle::Windows8:
            return QStringLiteral("Windows8");
        case PopupStyle::Terminal:
            break;
    }
    return QStringLiteral("Terminal");
}

// The values fill PopupColours by position: top, bottom, border, caption, text. Swapping two of
// them still compiles but paints the wrong part.
PopupColours PopupColoursOf(PopupStyle style) {
    const QColor black(0, 0, 0);
    switch (style) {
        case PopupStyle::Office2007Luna:
            return {QColor(0xE3, 0xEF, 0xFF), QColor(0xAF, 0xD2, 0xFF), QColor(0x65, 0x93, 0xCF),
                    QColor(0xC3, 0xDA, 0xF9), black};
        case PopupStyle::Office2010Black:
            return {QColor(0xE8, 0xE8, 0xE8), QColor(0xB4, 0xB4, 0xB4), QColor(0x36, 0x36, 0x36),
                    QColor(0x8C, 0x8C, 0x8C), black};
        case PopupStyle::Office2010Silver:
            return {QColor(0xFF, 0xFF, 0xFF), QColor(0xE3, 0xE8, 0xEE), QColor(0xA5, 0xAC, 0xB5),
                    QColor(0xD5, 0xDB, 0xE3), black};
        case PopupStyle::Office2010Blue:
            return {QColor(0xF5, 0xF9, 0xFE), QColor(0xCF, 0xDD, 0xEE), QColor(0x8D, 0xB2, 0xE3),
                    QColor(0xB9, 0xD1, 0xEE), black};
        case PopupStyle::Office2013White:
            // Equal top and bottom colours make the gradient a flat fill, as in Windows8 below.
            return {QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xC6, 0xC6, 0xC6),
                    QColor(0xCD, 0xE6, 0xF7), black};
        case PopupStyle::Windows7:
            return {QColor(0xFF, 0xFF, 0xFF), QColor(0xE5, 0xEB, 0xF5), QColor(0x8E, 0x9B, 0xAA),
                    QColor(0xC4, 0xDE, 0xF5), black};
        case PopupStyle::Windows8:
            return {QColor(0xF0, 0xF0, 0xF0), QColor(0xF0, 0xF0, 0xF0), QColor(0xAB, 0xAB, 0xAB),
                    QColor(0xBC, 0xDC, 0xF4), black};
        case PopupStyle::Terminal:
            break;
    }
    return {QColor(0xF4, 0xF2, 0xEE), QColor(0xD4, 0xD0, 0xC8), QColor(0x80, 0x80, 0x80),
            QColor(0x33, 0x99, 0xFF), black};
}

// Division drops the remainder, and each side has its own minimum. A 1920 × 1080 screen gives 480
// and 180, so the window is 550 × 180; 3840 × 2160 gives 960 × 360. An empty size gives 550 × 160.
QSize PopupSizeForScreen(QSize screen) {
    return {std::max(screen.width() / 4, 550), std::max(screen.height() / 6, 160)};
}

}  // namespace zd

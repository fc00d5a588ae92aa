/*
 * Turns a skin index into a full palette and applies it to the program. The table holds two
 * colours and a dark flag for each skin; Build derives the other roles from them with Mix and
 * Contrast, and ApplySkin sets the result over one shared SkinStyle. The public functions check
 * the index through InRange and answer a bad one in their own ways: an empty name, false, the
 * default skin's palette, or no change at all.
 */
#include "shell/skins.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace zd {

namespace {

// A skin is drawn from three choices: the colour of its windows, its accent (selection,
// links) and whether it is dark; the rest of the palette follows from them.
struct Skin {
    const char* name;
    // Both colours are written 0xRRGGBB. QColor ignores the alpha byte of a QRgb and makes the
    // colour opaque, so it can be left out here.
    QRgb window;
    QRgb accent;
    bool dark;
};

constexpr bool kLight = false;
constexpr bool kDark = true;

// The position of a row is its skin index, so a row added, removed or moved renumbers others, and
// kDefaultSkin has to follow: row 81, counted from 0, is the default. A row beyond kSkinCount does
// not compile, but a missing one does and leaves an empty entry at the end.
constexpr Skin kSkins[kSkinCount] = {
    {"Air Remix", 0xE9EFF5, 0x3C8DD0, kLight},
    {"Andromeda", 0xE4E6EE, 0x5B5FA8, kLight},
    {"Animate", 0xEDEBE4, 0xD0782A, kLight},
    {"Animate Blue", 0xE3ECF6, 0x2F74C0, kLight},
    {"Autumn", 0xF1E7D8, 0xB5561F, kLight},
    {"Chrome", 0xE8E8E8, 0x6E7B8B, kLight},
    {"Circuit Blue", 0xDDE6EE, 0x1D6FA8, kLight},
    {"Circuit Yellow", 0xEEEAD6, 0xC9A012, kLight},
    {"Creative", 0xF2EEF4, 0x8E44AD, kLight},
    {"Cooller", 0xE1EEF0, 0x168E9C, kLight},
    {"ColorExpert", 0xEFEFEA, 0xE0533B, kLight},
    {"Effective", 0xE6EAE3, 0x4F8A2E, kLight},
    {"Exclusive", 0xEAE5DE, 0x8C6A3F, kLight},
    {"ExOS", 0xDCE1E6, 0x3A4E66, kLight},
    {"Express", 0xF0F0F0, 0xD93A3A, kLight},
    {"FineVector", 0xEBEEF1, 0x4A7FB5, kLight},
    {"Futurist Green", 0x2B332C, 0x58C05C, kDark},
    {"Gel", 0xE2ECF7, 0x4F9BE8, kLight},
    {"Gradic", 0xE5E7EA, 0x6C7A89, kLight},
    {"Impulse", 0xEEE6E6, 0xC2272D, kLight},
    {"InnovEx", 0xE4EBEF, 0x00829B, kLight},
    {"iOS4", 0xDCE2EA, 0x3478F6, kLight},
    {"iTMode", 0xE9E9EB, 0x5E6A7D, kLight},
    {"Light Blue", 0xEAF2FB, 0x4A90D9, kLight},
    {"Light Green", 0xEDF6EA, 0x5BAA46, kLight},
    {"LightBusiness Blue", 0xF2F5F9, 0x2B5F99, kLight},
    {"LightBusiness Green", 0xF2F7F2, 0x2F7D43, kLight},
    {"LightBusiness Pink", 0xF9F1F4, 0xC2417A, kLight},
    {"LiteMedia Blue", 0xE6EDF4, 0x2A6EBB, kLight},
    {"LiteMedia Green", 0xE7F0E5, 0x3C8F3A, kLight},
    {"LiteMedia Orange", 0xF3EBE1, 0xE07B18, kLight},
    {"Longhorn", 0xDFE5EC, 0x3B6EA5, kLight},
    {"MacX", 0xECECEC, 0x3B83E0, kLight},
    {"Mercury", 0xE1E3E5, 0x7D8A96, kLight},
    {"Metal", 0xD8DADC, 0x56616C, kLight},
    {"Metal Dark", 0x3A3D40, 0x8A98A6, kDark},
    {"Modern", 0xF3F3F3, 0x0078D7, kLight},
    {"Modix", 0xE8EAEE, 0x4C5D80, kLight},
    {"Nextgen Blue", 0xDCE7F2, 0x1F62B0, kLight},
    {"Nextgen Green", 0xDFEEDC, 0x2E8B3C, kLight},
    {"Nextgen Red", 0xF1E0DF, 0xB42B2B, kLight},
    {"Office 2007 Blue", 0xD5E3F5, 0x3D6AA8, kLight},
    {"Office 2007 Dark", 0x4A4D52, 0xE5A33C, kDark},
    {"Office 2007 Silver", 0xE0E3E8, 0x6D7C92, kLight},
    {"Office 2010 Black", 0x2E3035, 0xF0B44A, kDark},
    {"Office 2010 Blue", 0xCFDDEE, 0x2D5E9E, kLight},
    {"Office 2010 Silver", 0xE5E8EC, 0x5F7189, kLight},
    {"Office 2013 Blue", 0xF7F8FA, 0x2B579A, kLight},
    {"Office 2013 Green", 0xF7F9F7, 0x217346, kLight},
    {"Office 2013 Orange", 0xFAF7F5, 0xD24726, kLight},
    {"Office 2013 Purple", 0xF8F6FA, 0x80397B, kLight},
    {"Optima", 0xE8ECE9, 0x3F7F74, kLight},
    {"Orange", 0xF5EADC, 0xF07D0A, kLight},
    {"Orion", 0xDEE3EC, 0x364F7E, kLight},
    {"PowerForm Blue", 0xE0E9F4, 0x2867B2, kLight},
    {"PowerForm Green", 0xE2EFE0, 0x3A8C33, kLight},
    {"PowerForm Orange", 0xF4E8DB, 0xDB6C12, kLight},
    {"Progressive", 0xE9E6F0, 0x5D4B9C, kLight},
    {"Sirius", 0xE2E7EE, 0x2E5C8A, kLight},
    {"SmartStyle Blue", 0xE3EBF5, 0x3470B8, kLight},
    {"SmartStyle Dark", 0x33363B, 0x4E9BE0, kDark},
    {"SmartStyle Green", 0xE4F0E4, 0x3B9446, kLight},
    {"SmartStyle Silver", 0xE6E8EB, 0x6A7788, kLight},
    {"Smooth Green", 0xE6F2E3, 0x4C9F38, kLight},
    {"SnowLeopard", 0xE8E8E8, 0x3D7FD6, kLight},
    {"Top3D", 0xDADFE4, 0x4B6A88, kLight},
    {"TopLevel", 0xE5E9ED, 0x36648B, kLight},
    {"Triton", 0xDDE6EA, 0x217A93, kLight},
    {"Ubuntu", 0xF2F1F0, 0xE95420, kLight},
    {"UltraFX", 0x30343A, 0x36B3C9, kDark},
    {"UniOS", 0xE9EBEE, 0x4878B0, kLight},
    {"UniOS2", 0xEBEDEF, 0x5A6FA0, kLight},
    {"VipZone", 0x2C2A30, 0xC9A44C, kDark},
    {"Windows 98", 0xC0C0C0, 0x000080, kLight},
    {"Windows XP", 0xECE9D8, 0x316AC5, kLight},
    {"Windows Vista", 0xE3EAF2, 0x3399FF, kLight},
    {"Windows 7 Blue", 0xDCE6F4, 0x3E78C4, kLight},
    {"Windows 7 Pink", 0xF6E6EE, 0xC44B86, kLight},
    {"Windows 7 Black", 0x28292C, 0x5C9BD6, kDark},
    {"Windows 8", 0xF0F0F0, 0x2672EC, kLight},
    {"Windows 10", 0xF0F0F0, 0x0078D7, kLight},
    {"Windows 10 Modern", 0xF9F9F9, 0x0067C0, kLight},
    {"Windows 10 Modern Dark", 0x202020, 0x4CC2FF, kDark},
    {"Windows 10 Modern Gray", 0xD9D9D9, 0x3A6EA5, kLight},
    {"XContact", 0xE7ECF0, 0x2E86C1, kLight},
    {"XSystem", 0xE2E4E8, 0x4D5B72, kLight},
};

// Fusion draws the outline of check boxes and radio buttons a shade darker than the window,
// which vanishes on a dark skin; there it gets a light outline.
class SkinStyle final : public QProxyStyle {
  public:
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool box = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
        // Decided by the palette being drawn with, as the style does not know the skin's dark
        // flag. Lightness is the mean of the largest and smallest channel: the window 0x2B332C
        // gives (51 + 43) / 2 = 47 and gets the outline, 0xC0C0C0 gives 192 and does not.
        if (!box || option->palette.color(QPalette::Window).lightness() >= 128) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
        QColor edge = option->palette.color(QPalette::Text);
        // Partly transparent, and fainter for a disabled control, so the two states stay apart.
        edge.setAlpha(option->state & State_Enabled ? 170 : 90);
        painter->setPen(edge);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path; going half a pixel inward puts the line on the
        // outermost pixels instead of across the edge of the rectangle.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(r);
        } else {
            painter->drawRect(r);
        }
        painter->restore();
    }
};

bool InRange(int index) {
    return index >= 0 && index < kSkinCount;
}

// a blended toward b by t (0..1).
QColor Mix(const QColor& a, const QColor& b, double t) {
    // Adding 0.5 before the cut to int rounds to the nearest, since the sum is not negative while
    // t stays in 0..1. Red 233 blended 0.8 toward 255 is 233 + 17.6 + 0.5 = 251.1, so 251.
    const auto ch = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

// Black or white, whichever reads better on c.
QColor Contrast(const QColor& c) {
    // Weighted brightness, 0 to 255. The accent 0x0078D7 comes to about 95 and gets white text;
    // 0xF0B44A comes to about 186 and gets black.
    const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    return luma < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

QPalette Build(const Skin& s) {
    const QColor window(s.window);
    const QColor accent(s.accent);
    const QColor text = s.dark ? QColor(0xE8, 0xE8, 0xE8) : QColor(0x1E, 0x1E, 0x1E);
    // Lists and edits stand apart from the window: darker on a dark skin, four fifths of the way
    // to white on a light one. Buttons go lighter in both cases.
    const QColor base = s.dark ? window.darker(125) : Mix(window, Qt::white, 0.8);
    const QColor button = s.dark ? window.lighter(125) : Mix(window, Qt::white, 0.3);

    // This constructor works out roles not set below, such as the bevel shades, from the button
    // and window colours.
    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, Mix(base, window, 0.5));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, s.dark ? QColor(0xFF, 0x80, 0x80) : QColor(0xC0, 0, 0));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Contrast(accent));
    p.setColor(QPalette::Link, s.dark ? accent.lighter(130) : accent.darker(110));
    p.setColor(QPalette::LinkVisited, Mix(accent, text, 0.4));
    p.setColor(QPalette::ToolTipBase, s.dark ? window.lighter(150) : QColor(0xFF, 0xFF, 0xE8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, Mix(text, base, 0.5));
    // setColor without a group writes every group, so the disabled colours must come after the
    // calls above or they would be overwritten. On the window 0x202020 a text channel of 232
    // becomes 232 - 200 * 0.55 = 122.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, Mix(text, window, 0.55));
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, Mix(accent, window, 0.5));
    return p;
}

}  // namespace

QString SkinName(int index) {
    return InRange(index) ? QString::fromLatin1(kSkins[index].name) : QString();
}

bool SkinIsDark(int index) {
    return InRange(index) && kSkins[index].dark;
}

QPalette SkinPalette(int index) {
    return Build(kSkins[InRange(index) ? index : kDefaultSkin]);
}

bool ApplySkin(QApplication& app, int index) {
    if (!InRange(index)) return false;
    // Set once, then kept: a new application style has to be taken up by all the widgets, while a
    // change of skin needs only the palette. The application owns the style object.
    if (!dynamic_cast<SkinStyle*>(app.style())) app.setStyle(new SkinStyle);
    // After the style, because a change of style can bring back a standard palette.
    app.setPalette(SkinPalette(index));
    return true;
}

}  // namespace zd

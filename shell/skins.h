// The skins: 86 named colour schemes, numbered as SkinIndex counts them, each shown through the
// Fusion style with a palette of its own.
#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace zd {

inline constexpr int kSkinCount = 86;
inline constexpr int kDefaultSkin = 81;  // "Windows 10 Modern"

// The name of skin index (empty outside 0..kSkinCount-1).
QString SkinName(int index);
bool SkinIsDark(int index);
// The palette of skin index (the default skin's outside the range).
QPalette SkinPalette(int index);

// Gives the whole program the Fusion style and the skin's palette; false, and nothing changed,
// for an index outside the list.
bool ApplySkin(QApplication& app, int index);

}  // namespace zd

// The three dialog pictures, drawn by the program: 0 a neutral smiling face (half of it a
// machine), 1 a frightened face, 2 a laughing face.
#pragma once

#include <QPixmap>

namespace zd {

QPixmap FacePixmap(int picture, int size);

}  // namespace zd

// The program's icon, drawn by the program: two folders with an arrow between them.
#pragma once

#include <QIcon>

namespace zd {

QIcon AppIcon();

}  // namespace zd

// Texts between the engine (UTF-8 std::string) and Qt. Only for texts shown to the user:
// engine paths never make a round trip through QString.
#pragma once

#include <QString>
#include <string>

namespace zd {

inline QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string S(const QString& s) {
    return s.toUtf8().toStdString();
}

}  // namespace zd

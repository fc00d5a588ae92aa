/*
 * Checks an entry name against the naming limits of a destination file system.
 */
#include "core/fs_traits.h"

#include "core/utf.h"

namespace zd {

bool FsTraits::Holds(std::string_view entry) const {
    if (!windowsNames) return true;
    if (entry.empty() || entry.back() == '.' || entry.back() == ' ') return false;
    for (const char c : entry) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos)
            return false;
    }
    return Utf16Length(entry) <= 255;
}

}  // namespace zd

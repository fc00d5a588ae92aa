/*
 * Decodes a language file into UTF-8 lines and checks their lengths. LoadLangFile reads the bytes
 * and hands them to LangFileLines, which joins byte pairs into UTF-16 units, cuts these at line
 * breaks and converts each piece; FirstBadLangLine works on such a result.
 */
#include "core/langfile.h"

#include "core/small_file.h"
#include "core/utf.h"

namespace zd {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// The UTF-16 code units of the bytes, little-endian, without the byte-order mark.
std::u16string Units(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: 41 04 is 0x0441.
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    if (!units.empty() && units.front() == u'\xFEFF') units.erase(0, 1);
    return units;
}

}  // namespace

std::vector<std::string> LangFileLines(std::span<const std::uint8_t> bytes) {
    const std::u16string units = Units(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < units.size()) {
        const char16_t c = units[i];
        if (c != kCr && c != kLf) {
            ++i;
            continue;
        }
        lines.push_back(Utf16ToUtf8(std::u16string_view(units).substr(start, i - start)));
        // CR LF counts as one break; taken as two it would add an empty line after each line.
        const bool crlf = c == kCr && i + 1 < units.size() && units[i + 1] == kLf;
        i += crlf ? 2u : 1u;
        start = i;
    }
    // Only text after the last break is added here; after a final break start equals the size.
    if (start < units.size())
        lines.push_back(Utf16ToUtf8(std::u16string_view(units).substr(start)));
    return lines;
}

std::optional<std::vector<std::string>> LoadLangFile(const std::string& path) {
    const SmallFile file = ReadSmallFile(path);
    if (!file.ok()) return std::nullopt;
    return LangFileLines(file.bytes);
}

std::size_t FirstBadLangLine(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The UTF-8 form keeps the count of UTF-16 units: an unpaired surrogate became one
        // replacement character.
        const std::size_t len = Utf16Length(lines[i]);
        if (len == 0 || len > kLangLineMax) return i + 1;
    }
    return 0;
}

}  // namespace zd

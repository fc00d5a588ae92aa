/*
 * Converts between UTF-8 and UTF-16 so that bytes which are not valid UTF-8 survive the way there
 * and back, and measures or cuts UTF-8 text in UTF-16 code units. The functions that read UTF-8
 * step through it with NextCodePoint, which takes one code point from Utf8Sequence or falls back
 * to the byte escape.
 */
#include "core/utf.h"

#include <cstdint>

namespace zd {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// A byte that is not valid UTF-8 (0x80 to 0xFF) travels as the lone low surrogate
// U+DC80 to U+DCFF, which no valid text holds, and comes back as the same byte.
constexpr char32_t kByteEscape = 0xDC00;

// Decodes one code point at s[i], advancing i. The first byte of an invalid sequence yields
// its escape and advances by one byte, so every byte is consumed exactly once.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    char32_t cp = 0;
    const std::size_t len = Utf8Sequence(s.substr(i), cp);
    if (len == 0) return kByteEscape + static_cast<unsigned char>(s[i++]);
    i += len;
    return cp;
}

}  // namespace

// Gives the length of the sequence at the start of s, or 0 when it is invalid; cp is then not to
// be used. s must not be empty, as its first byte is read unchecked.
std::size_t Utf8Sequence(std::string_view s, char32_t& cp) {
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    cp = b0;
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    char32_t min = 0;
    // C0 and C1 could only begin overlong forms, and bytes above F4 only values past U+10FFFF, so
    // neither is a lead byte here.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // min refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Refusing surrogates keeps
    // the escapes unambiguous: ED B2 80 would decode to U+DC80, but is carried as three escaped
    // bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = NextCodePoint(s, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves v = 0xF600, which splits into D83D and DE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Pairs are tested first because their low half may lie in the escape range: D83D DC80 is
        // U+1F480, not a stray unit and the byte 0x80.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= kByteEscape + 0x80 && cp <= kByteEscape + 0xFF) {
            // The byte goes out raw; AppendUtf8 would encode it as a character of two bytes.
            out += static_cast<char>(cp - kByteEscape);
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::size_t Utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();)
        n += NextCodePoint(s, i) >= 0x10000 ? 2u : 1u;
    return n;
}

std::string Utf8Left(std::string_view s, std::size_t n) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t next = i;
        const std::size_t w = NextCodePoint(s, next) >= 0x10000 ? 2u : 1u;
        // A surrogate pair is not split: with n = 2, "a" followed by U+1F600 would need 3 units,
        // so only "a" is kept.
        if (units + w > n) break;
        units += w;
        i = next;
    }
    return std::string(s.substr(0, i));
}

}  // namespace zd

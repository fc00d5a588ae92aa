/*
 * Writes any byte string as a quoted JSON string. JsonString walks the input and asks
 * Utf8SequenceLength at each position how many bytes form a valid character: a single byte goes
 * through AppendAscii, a longer sequence is copied whole, and 0 marks a stray byte, written as hex
 * text.
 */
#include "cli/json_text.h"

#include <cstdint>

namespace zd::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

// s must not be empty, as s[0] is read at once. A result of 0 means that no complete, valid
// character starts here.
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    std::size_t len = 0;
    std::uint32_t min = 0, cp = 0;
    if (b0 < 0x80) return 1;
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
    // Rejects overlong forms, surrogates and values past the Unicode range: E0 82 A9 decodes to
    // 0xA9, below the 0x800 that three bytes must reach, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

namespace {

void AppendAscii(std::string& out, char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\\\\\";
            return;  // the doubled backslash, JSON-escaped
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 15];
        return;
    }
    out += c;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const std::size_t len = Utf8SequenceLength(bytes);
        if (len == 1) {
            AppendAscii(out, bytes[0]);
        } else if (len > 1) {
            out.append(bytes.substr(0, len));
        } else {
            const auto b = static_cast<std::uint8_t>(bytes[0]);
            // The JSON pair of backslashes decodes to one, so byte 0xFF reads back as \xff. A
            // backslash of the input reads back doubled, which tells the two apart.
            out += "\\\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        // A stray byte has length 0 but must still be consumed, or the loop would not end.
        bytes.remove_prefix(len ? len : 1);
    }
    out += '"';
    return out;
}

}  // namespace zd::cli

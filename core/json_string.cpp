/*
 * Builds a quoted JSON string in one pass over the bytes, a UTF-8 sequence at a time: single
 * characters go through the escapes, longer sequences are copied, and stray bytes are written in
 * hex in the chosen form.
 */
#include "core/json_string.h"

#include <cstdint>

#include "core/utf.h"

namespace zd {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex2(std::string& out, std::uint8_t b) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

void AppendAscii(std::string& out, char c, StrayBytes stray) {
    switch (c) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            // JSON decoding halves these: HexText's four leave two in the decoded text.
            out += stray == StrayBytes::HexText ? "\\\\\\\\" : "\\\\";
            return;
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
        AppendHex2(out, b);
        return;
    }
    out += c;
}

}  // namespace

std::string JsonString(std::string_view bytes, StrayBytes stray) {
    std::string out = "\"";
    out.reserve(bytes.size() + 2);
    while (!bytes.empty()) {
        const std::size_t len = Utf8SequenceLength(bytes);
        if (len == 1) {
            AppendAscii(out, bytes[0], stray);
        } else if (len > 1) {
            out.append(bytes.substr(0, len));
        } else {
            out += stray == StrayBytes::HexText ? "\\\\x" : "\\udc";
            AppendHex2(out, static_cast<std::uint8_t>(bytes[0]));
        }
        // A length of 0 marks a stray byte; stepping over it alone lets the next byte start a new
        // sequence.
        bytes.remove_prefix(len ? len : 1);
    }
    out += '"';
    return out;
}

}  // namespace zd

// UTF-8 <-> UTF-16 for the file formats that store UTF-16 text. Never fails: a byte that is
// not valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80) and turns back into the
// same byte, so any path survives; any other unpaired surrogate becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zd {

// Length of the valid UTF-8 sequence at the start of s (not empty), with its code point in cp;
// 0 when there is none (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t Utf8Sequence(std::string_view s, char32_t& cp);
inline std::size_t Utf8SequenceLength(std::string_view s) {
    char32_t cp = 0;
    return Utf8Sequence(s, cp);
}
// Appends a code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Length of a UTF-8 text in UTF-16 code units (the "characters" of the stored formats).
std::size_t Utf16Length(std::string_view s);
// The first n UTF-16 code units of a UTF-8 text, never splitting a character in two.
std::string Utf8Left(std::string_view s, std::size_t n);

}  // namespace zd

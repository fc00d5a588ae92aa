// Language files: UTF-16LE text, one string-table entry per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zd {

// The longest line a language file may hold, in UTF-16 code units.
inline constexpr std::size_t kLangLineMax = 180;

// Splits the bytes of a language file into its lines, as UTF-8. A leading byte-order mark
// FF FE is skipped; CR LF, a lone CR and a lone LF each end a line, and a final line break
// adds no empty line. An odd last byte is ignored. Any bytes are accepted.
std::vector<std::string> LangFileLines(std::span<const std::uint8_t> bytes);

// The lines of the language file at path; nothing when it cannot be read, is no regular file
// or is bigger than kMaxSmallFile.
std::optional<std::vector<std::string>> LoadLangFile(const std::string& path);

// The number (from 1) of the first line that is empty or longer than kLangLineMax UTF-16 code
// units; 0 when every line passes.
std::size_t FirstBadLangLine(const std::vector<std::string>& lines);

}  // namespace zd

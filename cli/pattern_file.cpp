/*
 * Reads a whole file and appends its lines to the caller's list, or gives a reason and leaves the
 * list as it was.
 */
#include "cli/pattern_file.h"

#include <cstring>
#include <string_view>

#include "core/small_file.h"

namespace zd::cli {

bool ReadPatternFile(const std::string& path, std::vector<std::string>& patterns,
                     std::string& error) {
    const SmallFile file = ReadSmallFile(path);
    switch (file.fail) {
        case SmallFile::Fail::None:
            break;
        case SmallFile::Fail::NotRegular:
            error = "not a regular file";
            return false;
        case SmallFile::Fail::TooBig:
            error = "too big for a file of patterns";
            return false;
        case SmallFile::Fail::System:
            error = std::strerror(file.error);
            return false;
    }
    std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    while (!text.empty()) {
        // min turns npos into the end of the text, so a last line without a newline still counts:
        // "a\r\nb" gives "a" and "b". A final newline adds no empty line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        patterns.emplace_back(line);
        // After an unterminated last line end + 1 is past the end, which remove_prefix does not
        // allow.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

}  // namespace zd::cli

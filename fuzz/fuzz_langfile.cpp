// Feeds the input to the language-file reader as the bytes of a language file, and checks
// that the lines it gives back hold no line break and pass through the length check.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/langfile.h"
#include "core/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = zd::LangFileLines(std::span<const std::uint8_t>(data, size));
    std::size_t units = 0;
    for (const auto& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        units += zd::Utf16Length(line);
    }
    // Nothing is invented: no more characters and lines than the input has units.
    if (units > size / 2 || lines.size() > size / 2) __builtin_trap();
    (void)zd::FirstBadLangLine(lines);
    return 0;
}

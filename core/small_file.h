// Reading a whole file that the user names (a data file, a language file): never waiting on a
// pipe or a device, and never taking more memory than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zd {

// Far above any real data or language file (those are kilobytes).
inline constexpr std::size_t kMaxSmallFile = std::size_t{64} << 20;

struct SmallFile {
    enum class Fail { None, System, NotRegular, TooBig };

    std::vector<std::uint8_t> bytes;
    Fail fail = Fail::None;
    int error = 0;  // errno, with Fail::System

    bool ok() const { return fail == Fail::None; }
};

// The bytes of the regular file at path, when it holds at most kMaxSmallFile of them. It is
// opened without blocking, so a pipe or a device is refused at once.
SmallFile ReadSmallFile(const std::string& path);

}  // namespace zd

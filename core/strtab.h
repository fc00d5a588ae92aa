// The interface's string table: entry N of the language in force. Readers on worker threads
// see either the whole old table or the whole new one.
#pragma once

#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zd {

// The entries of the first table; the ones after it were added later.
inline constexpr int kFirstTableSize = 169;
// Entries added after it.
inline constexpr int kMsgIstochnikPust = 169;    // the source is empty while its copy is not
inline constexpr int kMsgFailDannyhVelik = 170;  // the data file is too big to be one
inline constexpr int kMsgKopiiVlozheny = 171;    // the copies of two tasks nest
inline constexpr int kStrPodrobnee = 172;        // the run question's button to its preview
inline constexpr int kStrTabSize = 173;

// One of the three built-in tables (0 Russian, 1 Belarusian, 2 Ukrainian), kStrTabSize entries
// each.
// Any other index gives the Russian table.
const std::vector<std::string>& BuiltinTable(int langIndex);

class StrTab {
  public:
    StrTab();  // starts with the Russian table

    // Entry n, or an empty text at or past the end.
    std::string operator()(int n) const;
    std::size_t Count() const;

    void LoadBuiltin(int langIndex);
    void LoadLines(std::vector<std::string> lines);

    // Entry n when it is 1 to limit characters (UTF-16 code units) long.
    std::optional<std::string> Fetch(int n, std::size_t limit) const;

  private:
    mutable std::shared_mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zd

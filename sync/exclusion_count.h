// The exclusions editor's live count: how many entries of a source its patterns leave out,
// counted as a run's scan would leave them out (an excluded folder once, and not entered).
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "core/exclude_rules.h"
#include "core/filesystem.h"
#include "core/options.h"

namespace zd {

struct ExclusionCount {
    std::int64_t excluded = 0;  // entries left out
    std::int64_t listed = 0;    // entries a run would scan
};

// Walks source (never through a symlink, hidden folders as the options say) and counts; nothing
// when stop was requested before the walk ended. Folders that cannot be listed count as empty.
std::optional<ExclusionCount> CountExclusions(FileSystem& fs, const Options& options,
                                              const std::string& source, const ExcludeRules& rules,
                                              std::stop_token stop);

}  // namespace zd

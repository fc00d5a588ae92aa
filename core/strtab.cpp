/*
 * Keeps one table of texts behind a shared mutex: lookups copy an entry out under a shared lock,
 * and loading replaces the table under an exclusive one.
 */
#include "core/strtab.h"

#include <mutex>

#include "core/utf.h"

namespace zd {

StrTab::StrTab() : lines_(BuiltinTable(0)) {}

std::string StrTab::operator()(int n) const {
    std::shared_lock lock(mutex_);
    if (n < 0 || static_cast<std::size_t>(n) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(n)];
}

std::size_t StrTab::Count() const {
    std::shared_lock lock(mutex_);
    return lines_.size();
}

void StrTab::LoadBuiltin(int langIndex) {
    LoadLines(BuiltinTable(langIndex));
}

void StrTab::LoadLines(std::vector<std::string> lines) {
    std::unique_lock lock(mutex_);
    lines_ = std::move(lines);
}

std::optional<std::string> StrTab::Fetch(int n, std::size_t limit) const {
    // Works on a copy, so a table loaded meanwhile cannot change the text between measuring and
    // returning it.
    std::string s = (*this)(n);
    const std::size_t len = Utf16Length(s);
    if (len < 1 || len > limit) return std::nullopt;
    return s;
}

}  // namespace zd

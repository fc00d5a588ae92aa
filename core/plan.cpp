/*
 * Keeps a plan small by storing folder strings apart from the entries, which refer to them by
 * index; Path and PathLess put folder, slash and name together again on demand.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "core/records.h"

namespace zd {

namespace {

bool NeedsSlash(const std::string& folder) {
    return !folder.empty() && folder.back() != '/';
}

}  // namespace

void PlanZadan::Add(Deistvie act, const std::string& folder, const AListFiles& entry,
                    const AListFiles* target) {
    // Only the last folder is compared, so folders a, a, b, a store three strings and give indexes
    // 0, 0, 1, 2.
    if (folders_.empty() || folders_.back() != folder) folders_.push_back(folder);
    items_.push_back({act, static_cast<std::uint32_t>(folders_.size() - 1), &entry, target});
}

std::string PlanZadan::Path(const PunktPlana& p) const {
    const std::string& folder = folders_[p.folder];
    return folder + (NeedsSlash(folder) ? "/" : "") + p.entry->Name;
}

bool PlanZadan::PathLess(const PunktPlana& a, const PunktPlana& b) const {
    // Each path is up to three pieces: folder, slash, name; compared piece by piece.
    const auto pieces = [this](const PunktPlana& p) {
        const std::string& folder = folders_[p.folder];
        return std::array<std::string_view, 3>{folder, NeedsSlash(folder) ? "/" : "",
                                               p.entry->Name};
    };
    const auto pa = pieces(a), pb = pieces(b);
    std::size_t ia = 0, ib = 0, oa = 0, ob = 0;
    while (true) {
        while (ia < 3 && oa == pa[ia].size())
            ++ia, oa = 0;
        while (ib < 3 && ob == pb[ib].size())
            ++ib, ob = 0;
        // Used-up and empty pieces are skipped by now, so a path that ends first is the smaller:
        // folder "a" with name "b" sorts before folder "a/b" with name "c". Equal paths give
        // false, as a strict ordering for sorting needs.
        if (ia == 3 || ib == 3) return ia == 3 && ib < 3;
        const std::size_t n = std::min(pa[ia].size() - oa, pb[ib].size() - ob);
        if (const int c = pa[ia].substr(oa, n).compare(pb[ib].substr(ob, n)); c != 0) return c < 0;
        oa += n;
        ob += n;
    }
}

std::size_t PlanZadan::Bytes() const {
    std::size_t n =
        items_.capacity() * sizeof(PunktPlana) + folders_.capacity() * sizeof(std::string);
    // A capacity up to 15 counts as held inside the string object, already in sizeof; a capacity
    // of 30 adds 31 with the terminator.
    for (const std::string& f : folders_)
        n += f.capacity() > 15 ? f.capacity() + 1 : 0;
    return n;
}

}  // namespace zd

/*
 * Finds pairs of saved tasks whose copies overlap harmfully by comparing paths, testing each
 * unordered pair once and in both roles, since either copy may be the outer one.
 */
#include "sync/nested_copies.h"

#include "core/formatting.h"
#include "sync/scan.h"
#include "sync/taskrun.h"

namespace zd {

namespace {

bool Absolute(const TaskSettings& t) {
    return t.Otkuda.starts_with('/') && t.Kuda.starts_with('/');
}

// Whether inner's copy is outer's copy or lies in it, holding something outer's source does
// not have in that place.
bool Clashes(const TaskSettings& outer, const TaskSettings& inner) {
    const std::string o = NormalPath(KudaKopii(outer));
    const std::string i = NormalPath(KudaKopii(inner));
    if (i == o) return NormalPath(outer.Otkuda) != NormalPath(inner.Otkuda);
    // The slash keeps /b/ab from counting as inside /b/a.
    const std::string prefix = DobavSlash(o);
    if (!i.starts_with(prefix)) return false;
    // With outer /a to /b, the copy is /b/a; an inner copy /b/a/x stands where /a/x is mirrored,
    // so an inner source /a/x does not clash and /c/x does.
    const std::string mirrored = DobavSlash(outer.Otkuda) + i.substr(prefix.size());
    return NormalPath(mirrored) != NormalPath(inner.Otkuda);
}

}  // namespace

bool KopiiVlozheny(const TaskSettings& a, const TaskSettings& b) {
    if (!Absolute(a) || !Absolute(b)) return false;
    return Clashes(a, b) || Clashes(b, a);
}

std::vector<std::pair<std::size_t, std::size_t>> VlozhennyeKopii(const SpisokZadan& tasks) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        for (std::size_t k = i + 1; k < tasks.size(); ++k)
            if (KopiiVlozheny(*tasks[i], *tasks[k])) pairs.emplace_back(i, k);
    return pairs;
}

}  // namespace zd

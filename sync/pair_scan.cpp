#include "sync/pair_scan.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/formatting.h"
#include "sync/copy_fit.h"
#include "sync/listings_ahead.h"
#include "sync/scan.h"

namespace zd {

namespace {

constexpr int kListers = 1;         // threads listing the copy ahead of the scan
constexpr std::size_t kAhead = 16;  // subfolders of a folder asked for ahead of the one compared

// A source folder and its counterpart in the copy, compared as one. Either side may be missing
// (a new or an extra folder, the counterpart of a folder left alone): its list is then null.
struct Pair {
    SpisokFiles* sl = nullptr;
    SpisokFiles* dl = nullptr;
    AListFiles* fromEntry = nullptr;  // the entries of the two folders in their parents' lists
    AListFiles* toEntry = nullptr;
    std::string from, to;  // their paths, known once they are asked for
    ListingsAhead::Ticket toListing;
    bool fromListed = true, toListed = true;
    SpisokSboev toFailures;  // at and below `to`, in the copy's scan order
};

// Where each name stands in the two lists of a folder pair; kMany for a name met twice on a
// side (which no real folder has; the walks' first-match rules are then left to judge it).
class Names {
  public:
    static constexpr std::ptrdiff_t kNone = -1, kMany = -2;
    struct Places {
        std::ptrdiff_t from = kNone, to = kNone;
    };

    Names(const SpisokFiles& sl, const SpisokFiles& dl) {
        places_.reserve(std::max(sl.size(), dl.size()));
        for (std::size_t i = 0; i < sl.size(); ++i)
            Note(places_[sl[i].Name].from, i);
        for (std::size_t i = 0; i < dl.size(); ++i)
            Note(places_[dl[i].Name].to, i);
    }
    const Places& Of(std::string_view name) const { return places_.find(name)->second; }
    const std::unordered_map<std::string_view, Places>& All() const { return places_; }

  private:
    static void Note(std::ptrdiff_t& place, std::size_t i) {
        place = place == kNone ? static_cast<std::ptrdiff_t>(i) : kMany;
    }
    std::unordered_map<std::string_view, Places> places_;
};

class PairScan {
  public:
    PairScan(App& app, std::uint64_t device, const FsTraits* copyFs, ScanFilter sourceFilter,
             ScanFilter copyFilter)
        : app_(app),
          ahead_(app, device, kListers, std::move(copyFilter)),
          copyFs_(copyFs),
          sourceFilter_(std::move(sourceFilter)) {}

    void Ask(Pair& p) {
        if (p.dl) p.toListing = ahead_.Ask(p.to);
    }
    void Compare(Pair& p);

    SpisokSboev sourceFailures;
    std::int64_t sourceBytes = 0, destBytes = 0;
    std::int32_t sourceExcluded = 0;

  private:
    bool Receive(ListedFolder listed, const std::string& path, SpisokFiles& list,
                 SpisokSboev& failures, std::int64_t& bytes);
    std::vector<Pair> Subfolders(const Pair& p, const Names* names) const;
    void Prune(SpisokFiles& sl, SpisokFiles& dl, const Names& names) const;
    // Whether no walk acts on either entry of a name found once on each side.
    bool Idle(const AListFiles& s, const AListFiles& d) const;

    App& app_;
    ListingsAhead ahead_;
    const FsTraits* copyFs_;
    const ScanFilter sourceFilter_;
};

bool PairScan::Receive(ListedFolder listed, const std::string& path, SpisokFiles& list,
                       SpisokSboev& failures, std::int64_t& bytes) {
    if (!listed.ok()) {
        failures.push_back(ListFailure(path, listed.error));
        return false;
    }
    bytes += listed.bytes;
    list = std::move(listed.entries);
    return true;
}

// The subfolders to compare next, in scan order: the source's, each with its counterpart or
// alone, then the copy's that have none. The copy's mounts are not entered.
std::vector<Pair> PairScan::Subfolders(const Pair& p, const Names* names) const {
    std::vector<Pair> kids;
    const auto counterpart = [&](std::string_view name) -> AListFiles* {
        if (!names) return nullptr;
        const Names::Places& at = names->Of(name);
        if (at.from < 0 || at.to < 0) return nullptr;
        AListFiles& s = (*p.sl)[static_cast<std::size_t>(at.from)];
        AListFiles& d = (*p.dl)[static_cast<std::size_t>(at.to)];
        return s.IsFolder() && d.IsFolder() && !d.Netronuta() ? &d : nullptr;
    };
    if (p.sl && p.fromListed) {
        for (AListFiles& e : *p.sl) {
            if (!e.IsFolder()) continue;
            Pair& kid = kids.emplace_back();
            kid.fromEntry = &e;
            kid.sl = e.Papka.get();
            kid.toEntry = counterpart(e.Name);
            if (kid.toEntry) kid.dl = kid.toEntry->Papka.get();
        }
    }
    if (p.dl && p.toListed) {
        for (AListFiles& d : *p.dl) {
            if (!d.IsFolder() || d.Netronuta() || counterpart(d.Name)) continue;
            Pair& kid = kids.emplace_back();
            kid.toEntry = &d;
            kid.dl = d.Papka.get();
        }
    }
    return kids;
}

bool PairScan::Idle(const AListFiles& s, const AListFiles& d) const {
    // Files the size limit leaves out stay when they differ: the walks count them, so that the
    // run never calls such folders identical.
    if (!s.IsFolder() && !d.IsFolder()) return s.Mtime == d.Mtime && s.Size == d.Size;
    return s.IsFolder() && d.IsFolder() && !s.Netronuta() && !d.Netronuta() && s.Papka->empty() &&
           d.Papka->empty() && s.Mtime == d.Mtime;
}

// Leaves out of a folder's two lists what no walk acts on (see SkanParu), keeping the order.
void PairScan::Prune(SpisokFiles& sl, SpisokFiles& dl, const Names& names) const {
    std::vector<char> dropFrom(sl.size()), dropTo(dl.size());
    for (const auto& [name, at] : names.All()) {
        if (at.from < 0 || at.to < 0) continue;  // found on one side only, or more than once
        const auto from = static_cast<std::size_t>(at.from), to = static_cast<std::size_t>(at.to);
        if (Idle(sl[from], dl[to])) dropFrom[from] = dropTo[to] = 1;
    }
    const auto compact = [](SpisokFiles& list, const std::vector<char>& drop) {
        const auto kept = std::count(drop.begin(), drop.end(), 0);
        if (static_cast<std::size_t>(kept) == list.size()) return;
        SpisokFiles rest;
        rest.reserve(static_cast<std::size_t>(kept));
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!drop[i]) rest.push_back(std::move(list[i]));
        list = std::move(rest);
    };
    compact(sl, dropFrom);
    compact(dl, dropTo);
}

void PairScan::Compare(Pair& p) {
    // The source folder is listed here while a thread lists its counterpart.
    if (p.sl) {
        ListedFolder listed = ListEntries(app_, p.from, false, 0, sourceFilter_);
        sourceExcluded += listed.excluded;
        p.fromListed = Receive(std::move(listed), p.from, *p.sl, sourceFailures, sourceBytes);
    }
    if (p.dl) p.toListed = Receive(ahead_.Take(p.toListing), p.to, *p.dl, p.toFailures, destBytes);
    app_.bridge.ProcessMessages();
    if (copyFs_ && p.sl && p.fromListed)
        FitToCopy(app_.fs, *copyFs_, p.from, *p.sl, p.dl && p.toListed ? p.dl : nullptr,
                  sourceFailures);
    const bool both = p.sl && p.dl && p.fromListed && p.toListed;
    std::optional<Names> names;
    if (both) names.emplace(*p.sl, *p.dl);
    std::vector<Pair> kids = Subfolders(p, names ? &*names : nullptr);
    std::size_t asked = 0;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        for (; asked < std::min(kids.size(), k + kAhead); ++asked) {
            Pair& kid = kids[asked];
            if (kid.fromEntry) kid.from = DobavSlash(p.from) + kid.fromEntry->Name;
            if (kid.toEntry) kid.to = DobavSlash(p.to) + kid.toEntry->Name;
            Ask(kid);
        }
        Compare(kids[k]);
    }
    // The copy's failures in its own scan order: its subfolders were not compared in it. Its
    // mounts are the folders left alone so far.
    if (p.dl && p.toListed) {
        std::unordered_map<const AListFiles*, const SpisokSboev*> below;
        for (const Pair& kid : kids)
            if (kid.toEntry && !kid.toFailures.empty()) below[kid.toEntry] = &kid.toFailures;
        for (const AListFiles& d : *p.dl) {
            if (d.Netronuta()) p.toFailures.push_back(MountFailure(DobavSlash(p.to) + d.Name));
            if (const auto it = below.find(&d); it != below.end())
                p.toFailures.insert(p.toFailures.end(), it->second->begin(), it->second->end());
        }
    }
    for (const Pair& kid : kids) {
        if (!kid.fromListed) kid.fromEntry->Size = kNetronuta;
        if (!kid.toListed) kid.toEntry->Size = kNetronuta;
    }
    if (both) Prune(*p.sl, *p.dl, *names);
    if (app_.Opt().CopyRandonFiles) {
        if (p.sl && p.fromListed) PeremeshatSpisok(*p.sl);
        if (p.dl && p.toListed) PeremeshatSpisok(*p.dl);
    }
}

}  // namespace

bool SkanParu(App& app, const std::string& source, const std::string* dest, SpisokFiles& sl,
              SpisokFiles& dl, SpisokSboev& failures, const FsTraits* copyFs,
              const ScanExclusions& exclusions) {
    sl.clear();
    dl.clear();
    std::uint64_t device = 0;
    if (dest)
        if (const auto top = app.fs.Stat(*dest)) device = top->dev;
    const ScanFilter sourceFilter{exclusions.rules, source};
    ScanFilter copyFilter;
    if (dest && !exclusions.deleteInCopy) copyFilter = {exclusions.rules, *dest};
    PairScan scan(app, device, copyFs, sourceFilter, copyFilter);
    Pair top;
    top.sl = &sl;
    top.from = source;
    if (dest) {
        top.dl = &dl;
        top.to = *dest;
    }
    scan.Ask(top);
    scan.Compare(top);
    failures.insert(failures.end(), scan.sourceFailures.begin(), scan.sourceFailures.end());
    failures.insert(failures.end(), top.toFailures.begin(), top.toFailures.end());
    app.run.RazmerSkan = dest ? scan.destBytes : scan.sourceBytes;
    if (exclusions.count) *exclusions.count = scan.sourceExcluded;
    return top.fromListed && top.toListed;
}

}  // namespace zd

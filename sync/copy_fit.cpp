/*
 * Removes from a source list what the copy's file system could not store and appends a failure
 * with the reason for each removed entry. FitToCopy first settles, where letter case is ignored,
 * which spelling of each name wins, then tests the entries with Misfit and finally drops the
 * matching counterparts from the copy's list. Both lists are edited in place, so it has to run
 * before they are compared.
 */
#include "sync/copy_fit.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/formatting.h"
#include "core/utf.h"

namespace zd {
namespace {

std::string PathOf(const std::string& folder, const AListFiles& e) {
    return e.Path().empty() ? DobavSlash(folder) + std::string(std::string_view(e.Name)) : e.Path();
}

// Why the copy's file system cannot hold the entry at `path`, or empty when it can. `twin` is
// the kept entry whose name differs from this one's in letter case only, if any.
std::string Misfit(FileSystem& files, const FsTraits& fs, const AListFiles& e,
                   const std::string& path, const std::string& twin) {
    const std::string on = "the destination's file system (" + fs.name + ")";
    if (!fs.Holds(e.Name)) return on + " does not allow this name";
    // Stat is an extra call per file, so it is made only where symlinks cannot be held; when it
    // fails, the entry goes on to the size test.
    if (!fs.keepsSymlinks && !e.IsFolder()) {
        const auto info = files.Stat(path);
        if (info && info->kind == EntryKind::Symlink) return on + " cannot hold symlinks";
    }
    if (!e.IsFolder() && e.Size > fs.maxFileSize)
        return "larger than " + on + " can hold (" + std::to_string(fs.maxFileSize) + " bytes)";
    if (!twin.empty())
        return on + " ignores letter case: \"" + twin +
               "\" is mirrored, this one differing in case only is not";
    return {};
}

}  // namespace

std::string FoldCase(std::string_view name) {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    std::u16string units = Utf8ToUtf16(name);
    for (char16_t& u : units)
        if (utf8 && (u < 0xD800 || u > 0xDFFF))
            u = static_cast<char16_t>(::towlower_l(static_cast<wint_t>(u), utf8));
    return Utf16ToUtf8(units);
}

void FitToCopy(FileSystem& fs, const FsTraits& copyFs, const std::string& sourceFolder,
               SpisokFiles& sl, SpisokFiles* dl, SpisokSboev& failures) {
    // The spelling each folded name keeps: the copy's own, else the first in the source.
    std::unordered_map<std::string, std::string> kept;
    if (copyFs.foldsCase) {
        std::unordered_set<std::string_view> inCopy;
        if (dl)
            for (const AListFiles& d : *dl)
                inCopy.insert(d.Name);
        for (const AListFiles& e : sl) {
            std::string& spelling = kept[FoldCase(e.Name)];
            // With "A.txt" then "a.txt" in the source and only "a.txt" in the copy, the first sets
            // "A.txt" and the second replaces it; with both or neither in the copy, "A.txt" stays.
            if (spelling.empty() || (inCopy.contains(e.Name) && !inCopy.contains(spelling)))
                spelling = std::string(std::string_view(e.Name));
        }
    }
    std::vector<std::string> leftAlone;  // counterparts in the copy that stay as they are
    const auto misfit = [&](const AListFiles& e) {
        std::string twin;
        if (copyFs.foldsCase) {
            const std::string& spelling = kept[FoldCase(e.Name)];
            if (spelling != e.Name) twin = spelling;
        }
        std::string path = PathOf(sourceFolder, e);
        std::string why = Misfit(fs, copyFs, e, path, twin);
        if (why.empty()) return false;
        failures.push_back({std::move(path), "copy", std::move(why)});
        // An entry with a twin takes nothing out of dl: the copy's entry there belongs to the kept
        // spelling.
        if (twin.empty()) leftAlone.push_back(std::string(std::string_view(e.Name)));
        return true;
    };
    // kept owns its strings because remove_if moves entries about while misfit still looks
    // spellings up.
    sl.erase(std::remove_if(sl.begin(), sl.end(), misfit), sl.end());
    if (!dl || leftAlone.empty()) return;
    std::erase_if(*dl, [&](const AListFiles& d) {
        return std::find(leftAlone.begin(), leftAlone.end(), std::string_view(d.Name)) !=
               leftAlone.end();
    });
}

}  // namespace zd

#include "core/exclude_rules.h"

#include <cstddef>

namespace zd {

namespace {

constexpr std::size_t kNoMatch = std::string_view::npos;

// Where the set "[...]" starting at open ends (the index of its "]"), or kNoMatch when it is
// not closed and so stands for a plain "[".
std::size_t SetEnd(std::string_view pat, std::size_t open) {
    std::size_t i = open + 1;
    if (i < pat.size() && (pat[i] == '!' || pat[i] == '^')) ++i;
    if (i < pat.size() && pat[i] == ']') ++i;  // a "]" first is one of the set
    for (; i < pat.size(); ++i) {
        if (pat[i] == '\\')
            ++i;
        else if (pat[i] == ']')
            return i;
    }
    return kNoMatch;
}

bool InSet(std::string_view pat, std::size_t open, std::size_t close, unsigned char c) {
    std::size_t i = open + 1;
    const bool negated = pat[i] == '!' || pat[i] == '^';
    if (negated) ++i;
    bool found = false;
    for (bool first = true; i < close; first = false) {
        if (pat[i] == ']' && !first) break;
        if (pat[i] == '\\' && i + 1 < close) ++i;
        const auto low = static_cast<unsigned char>(pat[i]);
        auto high = low;
        if (i + 2 < close && pat[i + 1] == '-') {
            i += 2;
            if (pat[i] == '\\' && i + 1 < close) ++i;
            high = static_cast<unsigned char>(pat[i]);
        }
        if (c >= low && c <= high) found = true;
        ++i;
    }
    return found != negated;
}

// Matches one byte of a name against the pattern element at pi (not "*"): where the next
// element starts, or kNoMatch.
std::size_t Step(std::string_view pat, std::size_t pi, char c) {
    switch (pat[pi]) {
        case '?':
            return pi + 1;
        case '\\':
            if (pi + 1 < pat.size()) return pat[pi + 1] == c ? pi + 2 : kNoMatch;
            return c == '\\' ? pi + 1 : kNoMatch;
        case '[':
            if (const std::size_t close = SetEnd(pat, pi); close != kNoMatch)
                return InSet(pat, pi, close, static_cast<unsigned char>(c)) ? close + 1 : kNoMatch;
            return c == '[' ? pi + 1 : kNoMatch;
        default:
            return pat[pi] == c ? pi + 1 : kNoMatch;
    }
}

// One component against one name; "*" matches any run of bytes (the name holds no "/").
// Each star takes as little as it can and grows when the rest fails, so no pattern costs more
// than the product of the two lengths.
bool MatchName(std::string_view pat, std::string_view name) {
    std::size_t p = 0, n = 0, starP = kNoMatch, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && pat[p] == '*') {
            while (p < pat.size() && pat[p] == '*')
                ++p;
            starP = p;
            starN = n;
            continue;
        }
        const std::size_t next = p < pat.size() ? Step(pat, p, name[n]) : kNoMatch;
        if (next != kNoMatch) {
            p = next;
            ++n;
        } else if (starP != kNoMatch) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t i = 0; i <= path.size();) {
        const std::size_t slash = std::min(path.find('/', i), path.size());
        if (slash > i) parts.push_back(path.substr(i, slash - i));
        i = slash + 1;
    }
    return parts;
}

// Components of an anchored pattern against the components of a path; "**" stands for any
// number of them (at least one at the end of the pattern: "a/**" is what is inside a).
bool MatchParts(const std::vector<std::string>& parts, std::size_t pi,
                const std::vector<std::string_view>& names, std::size_t ni) {
    if (pi == parts.size()) return ni == names.size();
    if (parts[pi] == "**") {
        if (pi + 1 == parts.size()) return ni < names.size();
        for (std::size_t k = ni; k <= names.size(); ++k)
            if (MatchParts(parts, pi + 1, names, k)) return true;
        return false;
    }
    return ni < names.size() && MatchName(parts[pi], names[ni]) &&
           MatchParts(parts, pi + 1, names, ni + 1);
}

// Trailing spaces go unless the last one is escaped by a backslash.
std::string_view TrimTrailingSpaces(std::string_view line) {
    while (!line.empty() && line.back() == ' ') {
        std::size_t slashes = 0;
        for (std::size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i)
            ++slashes;
        if (slashes % 2 == 1) break;
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

void ExcludeRules::Add(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        std::string_view line = TrimTrailingSpaces(pattern);
        if (line.empty() || line.front() == '#') continue;
        Rule rule;
        if (line.front() == '!') {
            rule.negated = true;
            line.remove_prefix(1);
        }
        while (!line.empty() && line.back() == '/') {
            rule.foldersOnly = true;
            line.remove_suffix(1);
        }
        rule.anchored = line.find('/') != std::string_view::npos;
        for (const std::string_view part : Split(line))
            rule.parts.emplace_back(part);
        if (rule.parts.empty() || (!rule.anchored && rule.parts.size() != 1)) continue;
        rules_.push_back(std::move(rule));
    }
}

bool ExcludeRules::Excludes(std::string_view path, bool isFolder) const {
    if (rules_.empty()) return false;
    const std::vector<std::string_view> names = Split(path);
    if (names.empty()) return false;
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        if (it->foldersOnly && !isFolder) continue;
        const bool match = it->anchored ? MatchParts(it->parts, 0, names, 0)
                                        : MatchName(it->parts.front(), names.back());
        if (match) return !it->negated;
    }
    return false;
}

bool ExcludeRules::ExcludesPath(std::string_view path, bool isFolder) const {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        if (slash > 0 && Excludes(path.substr(0, slash), true)) return true;
    }
    return Excludes(path, isFolder);
}

ExcludeRules RulesFor(const std::vector<std::string>& global, const std::vector<std::string>& own) {
    ExcludeRules rules;
    rules.Add(global);
    rules.Add(own);
    return rules;
}

}  // namespace zd

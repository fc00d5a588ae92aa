#include "core/exclude_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zd {
namespace {

struct Case {
    std::vector<std::string> patterns;
    std::string path;  // relative to the source
    bool folder;
    bool excluded;
};

// Each row: the patterns, an entry, whether they leave it out (a folder above it included).
const Case kCases[] = {
    // Names at any depth, files and folders alike.
    {{"*.tmp"}, "a.tmp", false, true},
    {{"*.tmp"}, "deep/er/a.tmp", false, true},
    {{"*.tmp"}, "a.tmp.txt", false, false},
    {{"*.tmp"}, "x.tmp/inside", false, true},  // a folder named so, and all it holds
    {{"node_modules"}, "web/node_modules", true, true},
    // Folders only.
    {{"cache/"}, "cache", true, true},
    {{"cache/"}, "cache", false, false},
    {{"cache/"}, "home/cache/f", false, true},
    // Anchored at the source.
    {{"/build/"}, "build", true, true},
    {{"/build/"}, "src/build", true, false},
    {{"doc/*.txt"}, "doc/a.txt", false, true},
    {{"doc/*.txt"}, "doc/sub/a.txt", false, false},
    {{"doc/*.txt"}, "x/doc/a.txt", false, false},
    // "**": any number of folders, everything inside.
    {{"**/.git/"}, ".git", true, true},
    {{"**/.git/"}, "a/b/.git", true, true},
    {{"**/.git/"}, "a/.git", false, false},
    {{"a/**/b"}, "a/b", false, true},
    {{"a/**/b"}, "a/x/y/b", false, true},
    {{"a/**/b"}, "a/x/y/c", false, false},
    {{"logs/**"}, "logs", true, false},
    {{"logs/**"}, "logs/today/x", false, true},
    {{"a**b"}, "axxb", false, true},  // not a whole component: a plain star
    // Re-including, and what cannot be re-included.
    {{"*.tmp", "!keep.tmp"}, "keep.tmp", false, false},
    {{"*.tmp", "!keep.tmp"}, "drop.tmp", false, true},
    {{"!keep.tmp", "*.tmp"}, "keep.tmp", false, true},  // the last match decides
    {{"cache/", "!cache/keep"}, "cache/keep", false, true},
    // Comments, escapes, blanks and trailing spaces.
    {{"#x"}, "#x", false, false},
    {{"\\#x"}, "#x", false, true},
    {{"\\!x"}, "!x", false, true},
    {{"", "   "}, "a", false, false},
    {{"a.txt   "}, "a.txt", false, true},
    {{"a\\ "}, "a ", false, true},
    {{"a\\ "}, "a", false, false},
    // Sets, one byte, case, bytes that are not UTF-8.
    {{"file[0-9].log"}, "file7.log", false, true},
    {{"file[!0-9].log"}, "file7.log", false, false},
    {{"file[!0-9].log"}, "fileX.log", false, true},
    {{"?.c"}, "a.c", false, true},
    {{"?.c"}, "ab.c", false, false},
    {{"*.TMP"}, "a.tmp", false, false},
    {{"caf\xe9*"}, "dir/caf\xe9-\xff", false, true},
    {{"*\xff"}, "a\xfe", false, false},
    // Many stars against a long name stay cheap.
    {{"*a*a*a*a*a*a*a*a*b"}, std::string(200, 'a'), false, false},
};

TEST(ExcludeRulesTest, TableOfPatterns) {
    for (const Case& c : kCases) {
        ExcludeRules rules;
        rules.Add(c.patterns);
        EXPECT_EQ(rules.ExcludesPath(c.path, c.folder), c.excluded)
            << "path " << c.path << ", first pattern " << c.patterns.front();
    }
}

TEST(ExcludeRulesTest, TaskPatternsComeAfterTheGlobalOnes) {
    const ExcludeRules rules = RulesFor({"*.log"}, {"!keep.log"});
    EXPECT_FALSE(rules.Excludes("keep.log", false));
    EXPECT_TRUE(rules.Excludes("other.log", false));
    EXPECT_TRUE(RulesFor({}, {}).empty());
}

}  // namespace
}  // namespace zd

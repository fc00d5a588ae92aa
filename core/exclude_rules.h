// Patterns in gitignore syntax that leave entries out of a mirror, matched on the bytes of
// paths relative to the task's source, letter case counting.
//
// A pattern is one line: blank lines and lines starting with "#" say nothing; "\#" and "\!"
// stand for a leading "#" and "!"; trailing spaces go unless the last one is escaped ("\ ").
// "!" in front re-includes what an earlier pattern left out; a "/" at the end matches folders
// only. A pattern with a "/" at its start or in its middle is anchored at the source (the
// leading "/" is dropped); any other matches the name of an entry at any depth. "*" matches
// any bytes but "/", "?" one byte but "/", "[a-z]" and "[!a-z]" one byte of (not of) a set;
// "**" as a whole component matches any number of folders ("**/x", "a/**/b"), and at the end
// everything inside ("a/**"). The last pattern that matches decides. An entry inside a folder
// that is left out stays out, whatever a later "!" says: the scan never enters that folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zd {

class ExcludeRules {
  public:
    ExcludeRules() = default;
    // Adds patterns after the ones already there (a later pattern overrides an earlier one).
    void Add(const std::vector<std::string>& patterns);
    bool empty() const { return rules_.empty(); }

    // Whether the entry at path (relative, components joined by "/", no leading "/") is left
    // out by its own name and path, the folders above it taken as not left out.
    bool Excludes(std::string_view path, bool isFolder) const;
    // Whether the entry at path is left out, by itself or by a folder above it.
    bool ExcludesPath(std::string_view path, bool isFolder) const;

  private:
    struct Rule {
        std::vector<std::string> parts;  // the pattern's components, escapes kept
        bool negated = false;
        bool foldersOnly = false;
        bool anchored = false;
    };
    std::vector<Rule> rules_;
};

// The patterns that apply to a task: the global ones, then the task's own.
ExcludeRules RulesFor(const std::vector<std::string>& global, const std::vector<std::string>& own);

}  // namespace zd

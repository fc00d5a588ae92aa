// Running a piece of a test as an ordinary user: the tests run as root, for whom permission
// bits stop nothing, so a case about them runs in a child process that has given up root.
#pragma once

#include <functional>
#include <string>

namespace zd::test {

// The user and group the child becomes (nobody/nogroup).
inline constexpr unsigned kNobody = 65534;

struct ChildResult {
    bool ran = false;  // false: privileges could not be dropped (see why)
    int status = -1;   // the child's exit status
    std::string text;  // what the child's function returned
    std::string why;
};

// Runs fn in a child process as kNobody (or as the current user when that is not root already)
// and hands back the text it returned. The parent's memory is the child's starting point.
ChildResult RunAsNobody(const std::function<std::string()>& fn);

// Runs fn over and over in a child process as kNobody (as root where root cannot be given up)
// until the object goes: another user at work beside the test.
class BackgroundAsNobody {
  public:
    explicit BackgroundAsNobody(const std::function<void()>& fn);
    ~BackgroundAsNobody();
    BackgroundAsNobody(const BackgroundAsNobody&) = delete;
    BackgroundAsNobody& operator=(const BackgroundAsNobody&) = delete;

    // Whether the child gave up root (false: it works as root).
    bool Unprivileged() const { return unprivileged_; }

  private:
    int pid_ = -1;
    bool unprivileged_ = false;
};

// Gives a tree to kNobody and makes every folder above it passable, so that the child can work
// on it.
void GiveToNobody(const std::string& path);

}  // namespace zd::test

// A temporary folder owned by one test, removed with everything in it.
#pragma once

#include <string>

namespace zd::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + rel
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Helpers for fixtures: write a file (parents created), set its mtime (Unix seconds).
    void Write(const std::string& rel, const std::string& content) const;
    void SetMtime(const std::string& rel, long long unixSec) const;
    void Mkdir(const std::string& rel) const;

  private:
    std::string path_;
};

}  // namespace zd::test

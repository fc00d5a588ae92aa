/*
 * Builds fixture files in a fresh folder with a unique name. The constructor makes the folder and
 * stores its path, the helpers resolve relative names against it, and the destructor removes the
 * tree without throwing.
 */
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zd::test {

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so the template must be a writable string and afterwards
    // holds the real path.
    std::string tmpl = (fs::temp_directory_path() / "zdtest.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Open up read-only folders a test left behind before removing the tree.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // permissions follows links, so a link is skipped to keep its target's mode as it is.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& rel, const std::string& content) const {
    const fs::path p = fs::path(path_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

void TempDir::SetMtime(const std::string& rel, long long unixSec) const {
    const std::string p = *this / rel;
    timespec ts[2] = {{unixSec, 0}, {unixSec, 0}};
    utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

void TempDir::Mkdir(const std::string& rel) const {
    fs::create_directories(fs::path(path_) / rel);
}

}  // namespace zd::test

/*
 * Reads back files and probes paths below the temporary folder for the engine tests.
 */
#include "tests/sync/sync_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zd::test {

std::string SyncFixture::Read(const std::string& rel) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(dir / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool SyncFixture::Exists(const std::string& rel) const {
    struct stat st;
    // lstat lets a dangling symlink count as existing.
    return lstat((dir / rel).c_str(), &st) == 0;
}

}  // namespace zd::test

// Helpers shared by the platform tests: reading back what is on disk, counting temporary
// files, mounting a small tmpfs.
#pragma once

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/filesystem.h"
#include "platform/temp_names.h"

namespace zd::test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline struct stat LStat(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

inline bool Present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Copy temporaries in a folder (what a failed copy must not leave behind).
inline int TempCount(const std::string& folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            count += IsTempName(e->d_name) ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

// A tmpfs (or another file system kept in memory, such as ramfs) mounted on an existing folder
// for the lifetime of the object. Declare it after the TempDir that holds the folder, so that
// it is unmounted first.
class TmpfsMount {
  public:
    explicit TmpfsMount(std::string folder, const char* options = "size=4m",
                        const char* type = "tmpfs")
        : folder_(std::move(folder)) {
        if (::mount(type, folder_.c_str(), type, 0, options) != 0) error_ = errno;
    }
    ~TmpfsMount() {
        if (!error_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ok() const { return error_ == 0; }
    std::string why() const {
        return std::string("cannot mount a tmpfs: ") + std::strerror(error_);
    }

  private:
    std::string folder_;
    int error_ = 0;
};

}  // namespace zd::test

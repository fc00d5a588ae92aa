#include "browser/monitor/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace zd {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The type comes from the entry unless the file system leaves it unknown; an automount point
// is examined without being mounted.
bool IsFolder(DIR* dir, const dirent* e) {
    if (e->d_type != DT_UNKNOWN) return e->d_type == DT_DIR;
    struct stat st {};
    return ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0 &&
           S_ISDIR(st.st_mode);
}

}  // namespace

bool ForEachEntry(const std::string& path,
                  const std::function<bool(const char* name, bool isFolder)>& fn) {
    // No O_NOFOLLOW: the path itself may be a symlinked home or volume.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (!fn(e->d_name, IsFolder(dir.get(), e))) break;
    }
    return true;
}

FolderListing ListFolders(const std::string& path, bool withHidden) {
    FolderListing out;
    out.readable = ForEachEntry(path, [&](const char* name, bool isFolder) {
        if (name[0] == '.' && !withHidden) return true;
        out.anyShown = true;
        if (isFolder) out.folders.emplace_back(name);
        return true;
    });
    out.anyShown = out.readable && (out.anyShown || withHidden);
    return out;
}

bool HasSubfolder(const std::string& path) {
    bool found = false;
    ForEachEntry(path, [&](const char*, bool isFolder) {
        found = isFolder;
        return !found;
    });
    return found;
}

}  // namespace zd

#include "platform/at_path.h"

#include <climits>

#include "platform/tree_anchor.h"

namespace zd::posix {

namespace {

// The folders of a long path opened one by one from "/" or the current folder, following
// symlinks as the kernel would; the last component is left to the caller.
UniqueFd OpenFoldersOf(const std::string& path, std::size_t lastSlash) {
    UniqueFd dir(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; dir && i < lastSlash;) {
        const std::size_t end = std::min(path.find('/', i), lastSlash);
        const std::string part = path.substr(i, end - i);
        i = end + 1;
        if (!part.empty())
            dir = UniqueFd(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return dir;
}

// The path below the held folder ("" for the folder itself).
std::string_view Below(const TreeAnchor& anchor, std::string_view path) {
    std::string_view rel = TrimTrailingSlashes(path);
    rel.remove_prefix(std::min(rel.size(), anchor.path().size()));
    while (!rel.empty() && rel.front() == '/')
        rel.remove_prefix(1);
    return rel;
}

}  // namespace

AtPath::AtPath(const std::string& path) : anchor_(TreeAnchor::Covering(path)) {
    if (anchor_) {
        const std::string_view rel = Below(*anchor_, path);
        if (rel.empty()) {  // the held folder itself
            dir_ = anchor_->fd();
            name_.assign(1, '.');
            return;
        }
        const std::size_t slash = rel.rfind('/');
        name_ = std::string(slash == std::string_view::npos ? rel : rel.substr(slash + 1));
        if (name_ == "..") {  // never out of the held folder
            error_ = EXDEV;
            dir_ = -1;
            return;
        }
        if (slash == std::string_view::npos) {
            dir_ = anchor_->fd();
            return;
        }
        held_ = anchor_->Folder(rel.substr(0, slash), error_);
        dir_ = held_ ? held_->get() : -1;
        return;
    }
    if (path.size() < PATH_MAX) {
        name_ = path;
        return;
    }
    const std::size_t slash = path.rfind('/');
    name_ = path.substr(slash + 1);
    own_ = OpenFoldersOf(path, slash);
    if (!own_) error_ = errno;
    dir_ = own_ ? own_.get() : -1;
}

AtPath::~AtPath() = default;

int OpenAt(const std::string& path, int flags) {
    if (const auto anchor = TreeAnchor::Covering(path)) {
        const std::string_view rel = Below(*anchor, path);
        int err = 0;
        UniqueFd fd = OpenBeneath(anchor->fd(), rel.empty() ? "." : rel, flags, err);
        errno = err;
        return fd.Release();
    }
    const AtPath at(path);
    const int fd = ::openat(at.dir(), at.name(), flags);
    if (fd < 0) errno = at.Errno();
    return fd;
}

void AtPath::ForgetFolders() const {
    if (anchor_) anchor_->Forget();
}

}  // namespace zd::posix

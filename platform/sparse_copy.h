// Moving a file's bytes from one descriptor to another in chunks. A file with holes has only
// its data extents copied: its holes stay holes in the copy instead of becoming zeros on disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace zd {

class ExtentMover {
  public:
    // sparse: the source may have holes (it has fewer blocks than its size needs); a file
    // without holes is copied front to back without asking where its data lies.
    ExtentMover(int in, int out, std::int64_t size, bool sparse)
        : in_(in), out_(out), size_(size), sparse_(sparse) {}

    // Moves the next at most want bytes and answers how far the copy got by them: data bytes
    // copied, or the length of a hole passed over. 0 at the end of the source (also when it
    // shrank meanwhile), -1 with errno on failure.
    ssize_t Move(std::size_t want);
    // Gives the copy its full length (a hole at the end has no data to write); 0 or the errno.
    int Finish();

  private:
    // Finds the data extent at or after pos_: false when only a hole is left.
    bool NextExtent();
    ssize_t CopyRange(std::size_t want);
    ssize_t ReadWrite(std::size_t want);

    const int in_;
    const int out_;
    const std::int64_t size_;
    const bool sparse_;
    std::int64_t pos_ = 0;        // offset in both files
    std::int64_t extentEnd_ = 0;  // end of the data extent being copied
    bool inKernel_ = true;
};

}  // namespace zd

#include "platform/sparse_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/posix_util.h"

namespace zd {
namespace {

// Where the kernel cannot copy, the bytes pass through this buffer: 128 KiB, as cp uses, so
// that the buffer and the page-cache pages it moves between stay in the processor's cache (256
// KiB measured slower for a 1 GB file onto a loop-mounted ext4).
constexpr std::size_t kBufferSize = 128 << 10;

bool KernelRefused(int err) {
    return err == EXDEV || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL;
}

}  // namespace

ssize_t ExtentMover::Move(std::size_t want) {
    if (pos_ >= size_) return 0;
    if (pos_ >= extentEnd_) {
        const std::int64_t from = pos_;
        if (!NextExtent()) {
            pos_ = size_;  // the rest is a hole
            return static_cast<ssize_t>(size_ - from);
        }
        if (pos_ > from) return static_cast<ssize_t>(pos_ - from);  // a hole passed over
    }
    want = std::min(want, static_cast<std::size_t>(extentEnd_ - pos_));
    const ssize_t n = inKernel_ ? CopyRange(want) : ReadWrite(want);
    if (n > 0) pos_ += n;
    return n;
}

bool ExtentMover::NextExtent() {
    if (!sparse_) {
        extentEnd_ = size_;
        return true;
    }
    const off_t data = ::lseek(in_, pos_, SEEK_DATA);
    if (data < 0) {
        // ENXIO: no data after pos_. Anything else: the file system cannot tell, so all of the
        // rest is taken for data.
        if (errno == ENXIO) return false;
        extentEnd_ = size_;
        return true;
    }
    if (data >= size_) return false;
    const off_t hole = ::lseek(in_, data, SEEK_HOLE);
    pos_ = data;
    extentEnd_ = hole > data ? std::min<std::int64_t>(hole, size_) : size_;
    return true;
}

ssize_t ExtentMover::CopyRange(std::size_t want) {
    loff_t inOff = pos_, outOff = pos_;
    const ssize_t n =
        posix::RetryBusy([&] { return ::copy_file_range(in_, &inOff, out_, &outOff, want, 0); });
    if (n > 0) return n;
    if (n < 0 && !KernelRefused(errno)) return -1;
    // Refused, or 0 before the end (virtual file systems): carry on by hand.
    inKernel_ = false;
    return ReadWrite(want);
}

ssize_t ExtentMover::ReadWrite(std::size_t want) {
    thread_local std::vector<char> buffer(kBufferSize);
    const ssize_t got = posix::RetryBusy(
        [&] { return ::pread(in_, buffer.data(), std::min(want, buffer.size()), pos_); });
    for (ssize_t put = 0; put < got;) {
        const ssize_t n = posix::RetryBusy([&] {
            return ::pwrite(out_, buffer.data() + put, static_cast<std::size_t>(got - put),
                            pos_ + put);
        });
        if (n < 0) return -1;
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        put += n;
    }
    return got;
}

int ExtentMover::Finish() {
    if (!sparse_) return 0;
    return ::ftruncate(out_, pos_) == 0 ? 0 : errno;
}

}  // namespace zd

/*
 * Each RunOptions saves its thread's pointer and restores it, so objects must end in reverse order
 * on their own thread.
 */
#include "core/options.h"

namespace zd {

namespace {
thread_local const Options* tCurrent = nullptr;
}  // namespace

RunOptions::RunOptions(const Options& snapshot) : copy_(snapshot), previous_(tCurrent) {
    tCurrent = &copy_;
}

RunOptions::~RunOptions() {
    tCurrent = previous_;
}

const Options* RunOptions::Current() {
    return tCurrent;
}

}  // namespace zd

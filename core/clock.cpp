/*
 * Supplies the engine's time from the system clock and its tick from the steady clock.
 */
#include "core/clock.h"

#include <chrono>

namespace zd {

TDateTime SystemClock::Now() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return FromUnixLocal(ms / 1000, static_cast<int>(ms % 1000));
}

std::uint32_t SystemClock::TickMs() const {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after 2^32 ms, about 49.7 days; compare ticks by unsigned subtraction.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace zd

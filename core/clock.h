// "Now" for the engine: the local date-time and a millisecond tick. Tests inject their own.
#pragma once

#include <cstdint>

#include "core/datetime.h"

namespace zd {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TDateTime Now() const = 0;
    // A millisecond counter that may wrap around.
    virtual std::uint32_t TickMs() const = 0;
};

class SystemClock final : public Clock {
  public:
    TDateTime Now() const override;
    std::uint32_t TickMs() const override;
};

}  // namespace zd

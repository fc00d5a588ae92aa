// Marking the data changed, and waiting while the interface keeps handling its events.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

void OtmetitIzmen(App& app);

// Waits at least ms milliseconds while the interface keeps handling its events.
void ZhdatMs(App& app, std::uint32_t ms);

}  // namespace zd

// A task's schedule: its defaults, its weekday mask and the time left until it is due.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

void InitZadan(AListZadan& task, bool allWeekdays);

std::uint8_t MaskaDnei(const TaskSettings& task);

void DniIzMaski(TaskSettings& task, std::uint8_t mask);

void PereschetOstal(App& app);

}  // namespace zd

// A task's schedule: its defaults, its weekday mask and the time left until it is due.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

// Which weekdays a new task is set to run on: none (a one-off task) or every one.
enum class Weekdays : std::uint8_t { None, Every };
// A new task's defaults.
void InitZadan(AListZadan& task, Weekdays days);

std::uint8_t MaskaDnei(const TaskSettings& task);

void DniIzMaski(TaskSettings& task, std::uint8_t mask);

void PereschetOstal(App& app);

}  // namespace zd

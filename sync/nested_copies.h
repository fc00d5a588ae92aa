// Saved tasks whose destination copies nest: the run of one deletes what the other made, and
// back, on every run.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/app.h"

namespace zd {

// Whether the copies of a and b nest so that their runs undo each other: one copy is the
// other or lies inside it, and is not just where the other task mirrors that part of its own
// source anyway. Tasks without absolute paths nest with nothing.
bool KopiiVlozheny(const TaskSettings& a, const TaskSettings& b);

// The pairs of tasks (positions, the first one smaller) whose copies nest.
std::vector<std::pair<std::size_t, std::size_t>> VlozhennyeKopii(const SpisokZadan& tasks);

}  // namespace zd

// The task list of a program that has the data file open, following the saves of another
// program: the scheduler service takes a one-off task out after its run and saves, and the
// window must not bring it back with its own next save.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/app.h"

namespace zd {

// What the data file holds of a task.
struct TaskOnDisk {
    std::string Otkuda;
    std::string Kuda;
    std::string Prim;
    TDateTime Time = 0;
    std::int32_t Date = 0;
    std::array<bool, 7> DnNedel{};
    bool NaPause = false;

    bool operator==(const TaskOnDisk&) const = default;
};

std::vector<TaskOnDisk> TasksOnDisk(const SpisokZadan& list);

// Takes in the tasks of the data file another program saved (file); before is what the file
// held when this program last read it.
// - Without unsaved changes (DannyeIzmeneny clear) the list becomes the file's.
// - With them, they stay, and what the other program did since before is done here too: a
//   task it took out is taken out, one it added is added, and one whose note or pause it
//   changed takes that change unless it was changed here as well.
// A task is known by its pair and its schedule, which no two tasks of a list share. Records
// that stay are kept, with their run state (a queued run or a waiting command may hold them);
// records taken out go to Udalennye.
void FollowTasksOnDisk(App& app, SpisokZadan file, const std::vector<TaskOnDisk>& before);

}  // namespace zd

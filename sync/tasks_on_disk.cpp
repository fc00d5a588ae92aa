#include "sync/tasks_on_disk.h"

#include <algorithm>

namespace zd {

namespace {

TaskOnDisk OnDisk(const AListZadan& t) {
    return {t.Otkuda, t.Kuda, t.Prim, t.Time, t.Date, t.DnNedel, t.NaPause};
}

bool SameTask(const TaskOnDisk& a, const TaskOnDisk& b) {
    return a.Otkuda == b.Otkuda && a.Kuda == b.Kuda && a.Time == b.Time && a.Date == b.Date &&
           a.DnNedel == b.DnNedel;
}

// The task of the list that is the given one, or end.
SpisokZadan::iterator Find(SpisokZadan& list, const TaskOnDisk& task) {
    return std::find_if(list.begin(), list.end(),
                        [&](const PZadacha& t) { return SameTask(OnDisk(*t), task); });
}

// The fields of the file's task that are not what makes it the same task.
void TakeFields(AListZadan& to, const AListZadan& from) {
    to.Prim = from.Prim;
    to.NaPause = from.NaPause;
}

void TakeOut(App& app, SpisokZadan& list, SpisokZadan::iterator it) {
    app.Udalennye.push_back(std::move(*it));
    list.erase(it);
}

// The list becomes the file's; records of the same tasks stay.
void Replace(App& app, SpisokZadan file) {
    SpisokZadan& list = app.LisZadan;
    SpisokZadan result;
    for (PZadacha& f : file) {
        const auto it = Find(list, OnDisk(*f));
        if (it == list.end()) {
            result.push_back(std::move(f));
            continue;
        }
        TakeFields(**it, *f);
        result.push_back(std::move(*it));
        list.erase(it);
    }
    while (!list.empty())
        TakeOut(app, list, list.begin());
    list = std::move(result);
}

// The other program's changes since before, over the unsaved ones of this program.
void Merge(App& app, SpisokZadan file, const std::vector<TaskOnDisk>& before) {
    SpisokZadan& list = app.LisZadan;
    for (const TaskOnDisk& b : before) {
        if (Find(file, b) != file.end()) continue;
        if (const auto it = Find(list, b); it != list.end()) TakeOut(app, list, it);
    }
    for (PZadacha& f : file) {
        const TaskOnDisk now = OnDisk(*f);
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const TaskOnDisk& b) { return SameTask(b, now); });
        const auto here = Find(list, now);
        if (was == before.end()) {
            if (here == list.end()) list.push_back(std::move(f));
        } else if (*was != now && here != list.end() && OnDisk(**here) == *was) {
            TakeFields(**here, *f);
        }
    }
}

}  // namespace

std::vector<TaskOnDisk> TasksOnDisk(const SpisokZadan& list) {
    std::vector<TaskOnDisk> out;
    for (const PZadacha& t : list)
        out.push_back(OnDisk(*t));
    return out;
}

void FollowTasksOnDisk(App& app, SpisokZadan file, const std::vector<TaskOnDisk>& before) {
    if (app.run.DannyeIzmeneny) {
        Merge(app, std::move(file), before);
    } else {
        Replace(app, std::move(file));
    }
}

}  // namespace zd

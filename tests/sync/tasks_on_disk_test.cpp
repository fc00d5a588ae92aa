// The task list of an open window taking in what another program saved: as a whole when the
// window has no unsaved changes, and over those changes when it has.
#include "sync/tasks_on_disk.h"

#include <gtest/gtest.h>

#include "core/schedule.h"
#include "tests/support/fakes.h"

namespace zd {
namespace {

PZadacha Task(const std::string& name, double time, std::int32_t date = 0,
              const std::string& note = {}) {
    auto t = std::make_shared<AListZadan>();
    InitZadan(*t, date == 0);
    t->Otkuda = "/src/" + name;
    t->Kuda = "/dst";
    t->Time = time;
    t->Date = date;
    t->Prim = note;
    return t;
}

// A copy, as a new read of the file makes it.
PZadacha Copy(const PZadacha& t) {
    return Task(t->Otkuda.substr(5), t->Time, t->Date, t->Prim);
}

std::string Names(const SpisokZadan& list) {
    std::string out;
    for (const PZadacha& t : list)
        out += t->Otkuda.substr(5) + (t->Prim.empty() ? "" : "(" + t->Prim + ")") +
               (t->NaPause ? "[p]" : "") + " ";
    return out;
}

class TasksOnDiskTest : public ::testing::Test {
  protected:
    test::FakeBridge bridge;
    test::FakeClock clock;
    test::SwitchFs fs;
    App app{bridge, clock, fs};
    PZadacha daily = Task("daily", 0.25);
    PZadacha once = Task("once", 0.5, 46000);
    PZadacha weekly = Task("weekly", 0.75);

    void SetUp() override { app.LisZadan = {daily, once, weekly}; }
};

TEST_F(TasksOnDiskTest, WithoutUnsavedChangesTheListBecomesTheFiles) {
    const auto before = TasksOnDisk(app.LisZadan);
    daily->BilZadan = true;
    // The service took the one-off task out after its run; the weekly one was paused
    // elsewhere, and the file's order is its own.
    SpisokZadan file = {Copy(weekly), Copy(daily)};
    file[0]->NaPause = true;
    FollowTasksOnDisk(app, std::move(file), before);
    EXPECT_EQ(Names(app.LisZadan), "weekly[p] daily ");
    // The records of the tasks that stay are the same, with their run state.
    EXPECT_EQ(app.LisZadan[0], weekly);
    EXPECT_EQ(app.LisZadan[1], daily);
    EXPECT_TRUE(daily->BilZadan);
    // The one-off task's record lives on until no run can refer to it.
    ASSERT_EQ(app.Udalennye.size(), 1u);
    EXPECT_EQ(app.Udalennye[0], once);
    EXPECT_FALSE(app.run.DannyeIzmeneny);
}

TEST_F(TasksOnDiskTest, UnsavedChangesStayAndTheOtherProgramsChangesAreTakenIn) {
    const auto before = TasksOnDisk(app.LisZadan);
    // The window: a new task, the daily one's note and the weekly one's time edited.
    app.LisZadan.push_back(Task("new", 0.1));
    daily->Prim = "mine";
    weekly->Time = 0.8;
    app.run.DannyeIzmeneny = true;
    // The other program: the one-off task taken out, notes given to the daily and the weekly
    // task (as they were before the window's edits), a task of its own added.
    SpisokZadan file = {Copy(daily), Copy(weekly), Task("theirs", 0.9)};
    file[0]->Prim = "theirs";
    file[1]->Prim = "note";
    FollowTasksOnDisk(app, std::move(file), before);
    // The window's note wins over the file's; the weekly task it moved is another task now,
    // and the old one, which the file still has, is not brought back.
    EXPECT_EQ(Names(app.LisZadan), "daily(mine) weekly new theirs ");
    EXPECT_EQ(app.LisZadan[1]->Time, 0.8);
    EXPECT_EQ(app.Udalennye.size(), 1u);
    EXPECT_TRUE(app.run.DannyeIzmeneny);  // still to be saved

    // The file changes once more: what the window left as it was takes the file's change.
    const auto now = TasksOnDisk(app.LisZadan);
    SpisokZadan again;
    for (const PZadacha& t : app.LisZadan)
        again.push_back(Copy(t));
    again[2]->NaPause = true;
    FollowTasksOnDisk(app, std::move(again), now);
    EXPECT_EQ(Names(app.LisZadan), "daily(mine) weekly new[p] theirs ");
}

}  // namespace
}  // namespace zd

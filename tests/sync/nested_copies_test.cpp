/*
 * Checks which pairs of mirror tasks count as undoing each other's copies. Every case goes through
 * the pair predicate in both argument orders and then through the search over a task list, and the
 * answers must agree.
 */
#include "sync/nested_copies.h"

#include <gtest/gtest.h>

#include "core/schedule.h"

namespace zd {
namespace {

PZadacha Task(const std::string& from, const std::string& to) {
    auto t = std::make_shared<AListZadan>();
    InitZadan(*t, Weekdays::None);
    t->Otkuda = from;
    t->Kuda = to;
    return t;
}

TEST(NestedCopies, CopiesThatUndoEachOther) {
    struct Case {
        const char* what;
        // A copy lands under the destination by the source's last name: /other into
        // /backup/data/x/ gives /backup/data/x/other, inside the /backup/data that the other task
        // mirrors.
        std::string from1, to1, from2, to2;
        bool nest;
    };
    // Task 1 mirrors /data into /backup/data.
    const Case cases[] = {
        {"a copy inside the copy", "/data", "/backup", "/other", "/backup/data", true},
        {"deeper, and the other way round", "/other", "/backup/data/x/", "/data", "/backup", true},
        {"the same copy from another source", "/data", "/backup", "/elsewhere/data", "/backup",
         true},
        {"where task 1 mirrors that folder anyway", "/data", "/backup", "/data/sub", "/backup/data",
         false},
        {"the same pair", "/data", "/backup", "/data/", "/backup/.", false},
        {"side by side", "/data", "/backup", "/other", "/backup", false},
        {"a name that only begins alike", "/data", "/backup", "/x", "/backup/data2", false},
        {"a relative destination", "/data", "/backup", "/other", "backup/data", false},
        {"a root source mirrors into Kuda itself", "/", "/backup", "/other", "/backup/x", true},
    };
    for (const Case& c : cases) {
        SpisokZadan tasks;
        tasks.push_back(Task(c.from1, c.to1));
        // Sits between the two so that a hit must be reported as list positions 0 and 2, not as
        // neighbours.
        tasks.push_back(Task("/unrelated", "/elsewhere"));
        tasks.push_back(Task(c.from2, c.to2));
        EXPECT_EQ(KopiiVlozheny(*tasks[0], *tasks[2]), c.nest) << c.what;
        EXPECT_EQ(KopiiVlozheny(*tasks[2], *tasks[0]), c.nest) << c.what;
        const auto pairs = VlozhennyeKopii(tasks);
        EXPECT_EQ(pairs.size(), c.nest ? 1u : 0u) << c.what;
        // A failed EXPECT_EQ does not stop the test, so an empty result must be kept from
        // pairs[0].
        if (c.nest && !pairs.empty()) {
            EXPECT_EQ(pairs[0], (std::pair<std::size_t, std::size_t>{0, 2})) << c.what;
        }
    }
}

}  // namespace
}  // namespace zd

// The history journal on disk: writers in two processes at once, damaged lines, rotation, and
// following it while others append.
#include "platform/history_journal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "tests/support/tempdir.h"

namespace zd {
namespace {

// Builds an entry whose n can be read back after a round trip through the file: Size is n itself,
// which the tests use as the entry's identity, and DT grows with n. Entry(2) has DT 46000.002,
// Size 2 and a Puti that starts with "run 2 ". textLength sets how long the stored line gets.
AListZadany Entry(int n, std::size_t textLength = 20) {
    AListZadany e;
    e.DT = 46000 + n / 1000.0;
    e.Vrem = 1.0 / kSecPerDay;
    e.Size = n;
    e.Puti = "run " + std::to_string(n) + " " + std::string(textLength, 'x');
    e.Otkuda = "/src";
    e.Kuda = "/dst";
    return e;
}

// Writes raw text past the journal's own Append, to plant damaged or unfinished lines. The
// temporary stream closes at the end of the statement, so the text is in the file before the next
// step.
void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

class JournalTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    // Declared after dir because its initialiser uses dir; members are built in the order of
    // declaration.
    HistoryJournal journal{dir / "state/ZelvoDumaris"};
};

TEST_F(JournalTest, AMissingJournalIsEmpty) {
    const ChtenieZhurnala read = journal.ReadAll();
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(read.warnings.empty());
}

TEST_F(JournalTest, TwoProcessesWritingAtOnceNeverMixTheirLines) {
    constexpr int kEach = 400;
    // Long lines, so that a write without the lock would be seen cut or mixed.
    const auto writer = [&](int first) {
        // Runs only in a forked child and leaves by _exit, so the child neither returns into the
        // test body nor runs the exit handlers copied from the parent. The first failed append
        // ends it with status 1.
        for (int n = first; n < first + kEach; ++n)
            if (!journal.Append(Entry(n, 1000))) _exit(1);
        _exit(0);
    };
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        // The children number their entries 0 to 399 and 400 to 799, so no Size can come from
        // both.
        if (pids[i] == 0) writer(i * kEach);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        // Both writers must have ended before the journal is read, or entries still to come would
        // count as lost.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ChtenieZhurnala read = journal.ReadAll();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    std::set<std::int64_t> sizes;
    std::set<long> writers;
    for (const ZapisZhurnala& z : read.entries) {
        sizes.insert(z.entry.Size);
        writers.insert(z.pid);
    }
    // Every one of the 800 numbers must be there; an entry lost or overwritten by the other
    // process makes the set smaller.
    EXPECT_EQ(sizes.size(), 2u * kEach);
    EXPECT_EQ(writers.size(), 2u);
}

TEST_F(JournalTest, DamagedAndCutLinesAreSkippedWithAWarning) {
    ASSERT_TRUE(journal.Append(Entry(1)));
    Append(journal.Path(), "not json at all\n");
    ASSERT_TRUE(journal.Append(Entry(2)));
    const std::string line = StrokaZhurnala(Entry(3), 1);
    // This half has no line break. If the next Append simply wrote on from there, entry 4 would be
    // joined to it and lost as well.
    Append(journal.Path(), line.substr(0, line.size() / 2));  // a writer died half-way
    ASSERT_TRUE(journal.Append(Entry(4)));                    // starts on a line of its own
    const ChtenieZhurnala read = journal.ReadAll();
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].entry.Size, 1);
    EXPECT_EQ(read.entries[1].entry.Size, 2);
    EXPECT_EQ(read.entries[2].entry.Size, 4);
    // One warning for the text that is not JSON and one for the half line; entries 1, 2 and 4
    // around them stay readable.
    EXPECT_EQ(read.warnings.size(), 2u);
}

TEST_F(JournalTest, RotationKeepsTheLatestEntriesWithinABound) {
    // StrokaZhurnala gives the line without its line break, hence the + 1. Entries with longer
    // numbers take a little more, so the sizes worked out from this are estimates.
    const std::size_t lineBytes = StrokaZhurnala(Entry(0, 1000), 1).size() + 1;
    // About three times kZhurnalMaxBytes is written. Between one and two times that, give or take
    // a line, must be left, so old entries do go but never so many that less than one full measure
    // remains.
    const int total = static_cast<int>(3 * kZhurnalMaxBytes / lineBytes);
    for (int n = 0; n < total; ++n)
        ASSERT_TRUE(journal.Append(Entry(n, 1000)));
    const ChtenieZhurnala read = journal.ReadAll();
    ASSERT_FALSE(read.entries.empty());
    EXPECT_LE(read.entries.size() * lineBytes, 2 * kZhurnalMaxBytes + lineBytes);
    EXPECT_GE(read.entries.size() * lineBytes, kZhurnalMaxBytes);
    // The newest entry survives, and the steps of exactly one below show that only the oldest end
    // was dropped.
    EXPECT_EQ(read.entries.back().entry.Size, total - 1);
    for (std::size_t i = 1; i < read.entries.size(); ++i)  // oldest first, none missing
        EXPECT_EQ(read.entries[i].entry.Size, read.entries[i - 1].entry.Size + 1);
}

TEST_F(JournalTest, AFollowerSeesWhatIsAppendedAfterItStarted) {
    ASSERT_TRUE(journal.Append(Entry(1)));
    // A follower begins at the present end of the journal: entry 1 is already there and is not
    // reported.
    JournalFollower follower(journal);
    EXPECT_TRUE(follower.ReadNew().entries.empty());
    ASSERT_TRUE(journal.Append(Entry(2)));
    const std::string line = StrokaZhurnala(Entry(3), 1) + "\n";
    // Only the first 10 bytes of entry 3, with no line break yet. The follower must hold them back
    // without a warning, since the writer may still be busy, and give the entry whole once the
    // rest has arrived.
    Append(journal.Path(), line.substr(0, 10));  // being written
    ChtenieZhurnala read = follower.ReadNew();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].entry.Size, 2);
    EXPECT_TRUE(read.warnings.empty());
    Append(journal.Path(), line.substr(10));
    read = follower.ReadNew();
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].entry.Size, 3);
    // Across a rotation: the rest of the old file, then the new one.
    const std::size_t lineBytes = StrokaZhurnala(Entry(0, 1000), 1).size() + 1;
    // Enough lines to pass kZhurnalMaxBytes by about five, with no ReadNew in between, so a single
    // call has to collect entries from both sides of the rotation. Numbering starts at 10, which
    // makes the last one 9 + total.
    const int total = static_cast<int>(kZhurnalMaxBytes / lineBytes) + 5;
    for (int n = 10; n < 10 + total; ++n)
        ASSERT_TRUE(journal.Append(Entry(n, 1000)));
    read = follower.ReadNew();
    ASSERT_EQ(read.entries.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(read.entries.back().entry.Size, 9 + total);
}

TEST_F(JournalTest, TheFollowersDescriptorWakesOnAnAppend) {
    JournalFollower follower(journal);
    pollfd fd{follower.Fd(), POLLIN, 0};
    // A timeout of 0 only asks: nothing has been appended, so no descriptor is ready. After the
    // append, poll may wait up to 1000 ms and must return 1, the number of ready descriptors.
    EXPECT_EQ(poll(&fd, 1, 0), 0);
    ASSERT_TRUE(journal.Append(Entry(1)));
    EXPECT_EQ(poll(&fd, 1, 1000), 1);
    EXPECT_EQ(follower.ReadNew().entries.size(), 1u);
    EXPECT_EQ(poll(&fd, 1, 0), 0);  // read empties it
}

}  // namespace
}  // namespace zd

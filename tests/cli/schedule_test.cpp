// zelvo-sync --schedule and --history: a task run at its time without a window, one scheduler
// at a time, and the history journal every run writes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "core/strtab.h"
#include "platform/history_journal.h"
#include "platform/scheduler_lock.h"
#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A helper program with the children's environment, ended with SIGTERM when the test ends.
class Helper {
  public:
    Helper(std::vector<std::string> args, const std::string& home) {
        std::vector<std::string> env = ChildEnvironment(home);
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~Helper() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

  private:
    pid_t pid_ = -1;
};

class ScheduleTest : public CliTest {
  protected:
    // A one-off task from tmp/name into dst, due the given number of seconds from now.
    SavedTask DueIn(const std::string& name, int seconds) const {
        tmp.Write(name + "/f.txt", name);
        const TDateTime at = FromUnixLocal(std::time(nullptr) + seconds);
        SavedTask t;
        t.source = tmp / name;
        t.dest = dst;
        t.date = static_cast<int>(std::floor(at));
        t.time = at - std::floor(at);
        return t;
    }
    std::string Data(const std::vector<SavedTask>& tasks, bool popups = false) const {
        Options opt;
        opt.PokVspOkn = popups;
        return WriteDataFile(tmp / "cfg", opt, tasks);
    }
    std::size_t Runs() const { return journal.ReadAll().entries.size(); }

    const std::string home = scratch + "/home";
    HistoryJournal journal{home + "/.local/state/ZelvoDumaris"};
};

TEST_F(ScheduleTest, RunsATaskAtItsTimeWithoutADisplayAndStopsOnSigterm) {
    const std::string data = Data({DueIn("src", 3)});
    CliProcess service({"--schedule", "--data", data}, tmp.path(), scratch);
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(Exists(copy + "/f.txt"));  // not before its time
    ASSERT_TRUE(WaitFor([&] { return Runs() == 1; })) << service.OutputSoFar();
    EXPECT_EQ(ReadFile(copy + "/f.txt"), "src");
    service.Signal(SIGTERM);
    const CliResult r = service.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(tmp / "src  ->  " + dst), std::string::npos) << r.out;
    // The past one-off task was taken out of the data file.
    EXPECT_EQ(Run({"--data", data, "--list"}).out, "");
}

TEST_F(ScheduleTest, SigtermDuringARunCancelsTheCopyAndLeavesNoTemporary) {
    constexpr std::size_t kSize = 400 << 20;
    tmp.Mkdir("src");
    WriteBigFile(src + "/big.bin", kSize);
    const std::string data = Data({DueIn("src", 2)});
    CliProcess service({"--schedule", "--data", data}, tmp.path(), scratch);
    // The copy under way, or (on a fast disk, between two looks) already done.
    ASSERT_TRUE(WaitFor([&] { return HasTempFile(copy) || Exists(copy + "/big.bin"); }))
        << service.OutputSoFar();
    // Frozen while the signal is queued, so that the copy cannot run ahead of it.
    service.Signal(SIGSTOP);
    service.Signal(SIGTERM);
    service.Signal(SIGCONT);
    const CliResult r = service.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(HasTempFile(copy));
    const auto runs = journal.ReadAll().entries;
    ASSERT_EQ(runs.size(), 1u) << r.out << r.err;
    // Either cancelled (no target, and the history says so) or finished before the signal.
    if (Exists(copy + "/big.bin")) {
        EXPECT_EQ(std::filesystem::file_size(copy + "/big.bin"), kSize);
    } else {
        EXPECT_NE(runs[0].entry.Puti.find(BuiltinTable(0)[130]), std::string::npos)
            << runs[0].entry.Puti;
    }
}

TEST_F(ScheduleTest, ARunThatDiesEndsThatRunOnlyAndTheServiceGoesOn) {
    tmp.Mkdir("big");
    WriteBigFile(tmp / "big/big.bin", 400 << 20);
    const std::string data = Data({DueIn("big", 2), DueIn("late", 8)});
    CliProcess service({"--schedule", "--data", data}, tmp.path(), scratch);
    // The run goes on in a process of its own, while the service waits.
    const std::string children = "/proc/" + std::to_string(service.Pid()) + "/task/" +
                                 std::to_string(service.Pid()) + "/children";
    // Looked for without a pause: the run must still be there when it is killed.
    pid_t run = 0;
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (run <= 0 && std::chrono::steady_clock::now() < end)
        std::ifstream(children) >> run;
    ASSERT_GT(run, 0);
    kill(run, SIGKILL);  // as a crash ends it, whatever a sanitizer makes of one
    ASSERT_TRUE(WaitFor([&] { return Runs() == 1; }));
    EXPECT_TRUE(Exists(dst + "/late/f.txt"));
    service.Signal(SIGTERM);
    const CliResult r = service.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a run ended by signal Killed"), std::string::npos) << r.out;
    EXPECT_EQ(journal.ReadAll().entries[0].entry.Otkuda, tmp / "late");
}

TEST_F(ScheduleTest, TheWindowAndTheServiceNeverBothRunOneOccurrence) {
    const std::string data = Data({DueIn("early", 2), DueIn("late", 6)});
    SchedulerLock window(data, home + "/run/ZelvoDumaris");
    ASSERT_TRUE(window.TryTake());
    CliProcess service({"--schedule", "--data", data}, tmp.path(), scratch);
    ASSERT_TRUE(WaitFor([&] { return window.ServiceRunning(); }));
    // A second service for the same tasks stops at once.
    const CliResult second = Run({"--schedule", "--data", data});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("another zelvo-sync --schedule"), std::string::npos) << second.err;
    // The window has the early task's occurrence (its pass after it), then hands over.
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(Runs(), 0u);  // the service waited
    window.SetLastPass(FromUnixLocal(std::time(nullptr)));
    window.Release();
    ASSERT_TRUE(WaitFor([&] { return Runs() == 1; }));
    EXPECT_TRUE(Exists(dst + "/late/f.txt"));
    EXPECT_FALSE(Exists(dst + "/early/f.txt"));  // the window's occurrence, not run again
    EXPECT_FALSE(window.TryTake());              // the service holds the schedule now
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait().exitCode, 0);
    EXPECT_TRUE(window.TryTake());  // and lets it go when it stops
}

TEST_F(ScheduleTest, ReportsARunAsADesktopNotificationWhereADesktopListens) {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
    std::filesystem::create_directories(home + "/run");
    const std::string notes = tmp / "notes.txt";
    Helper bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                "--address=unix:path=" + home + "/run/bus"},
               home);
    ASSERT_TRUE(WaitFor([&] { return Exists(home + "/run/bus"); }));
    Helper server({FAKE_NOTIFICATIONS_BIN, notes}, home);
    ASSERT_TRUE(WaitFor([&] { return Exists(notes); }));

    const std::string data = Data({DueIn("src", 2)}, true);
    CliProcess service({"--schedule", "--data", data}, tmp.path(), scratch);
    ASSERT_TRUE(
        WaitFor([&] { return ReadFile(notes).find("Zelvo Dumaris: ") != std::string::npos; }));
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait().exitCode, 0);
    const std::string text = ReadFile(notes);
    // The popup's text: the pair in bold (markup escaped), then what was done.
    EXPECT_NE(text.find("<b>"), std::string::npos) << text;
    EXPECT_NE(text.find(tmp / "src  -&gt;  " + dst), std::string::npos) << text;
    EXPECT_EQ(text.find("<br>"), std::string::npos) << text;
}

TEST_F(ScheduleTest, HistoryShowsEveryRunAndSkipsADamagedLine) {
    tmp.Write("src/a.txt", "1");
    ASSERT_EQ(Run({"-y", src, dst}).exitCode, 0);
    ASSERT_EQ(Run({"-n", src, dst}).exitCode, 0);  // a dry run is no synchronisation
    std::ofstream(journal.Path(), std::ios::app) << "{\"pid\":1,\"dt\":4\n";
    tmp.Write("src/b.txt", "2");
    ASSERT_EQ(Run({"-y", src, dst}).exitCode, 0);

    const CliResult text = Run({"--history"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.err.find("damaged line"), std::string::npos) << text.err;
    const auto lines = std::count(text.out.begin(), text.out.end(), '\n');
    EXPECT_EQ(lines, 2) << text.out;

    const CliResult json = Run({"--history", "--json"});
    const auto runs = ParseJsonLines(json.out);
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 2u);
    for (const Json& run : *runs) {
        EXPECT_EQ(run.at("source").get<std::string>(), src);
        EXPECT_EQ(run.at("dest").get<std::string>(), dst);
        EXPECT_EQ(run.at("size").get<long long>(), 1);
        EXPECT_TRUE(run.at("failed").empty());
        EXPECT_EQ(run.at("start").get<std::string>().size(), 19u);
    }
}

}  // namespace
}  // namespace zd::test

// On a terminal the run asks before it changes anything; "n" stops it.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

struct TerminalRun {
    int exitCode = -1;
    std::string screen;  // everything the program wrote to the terminal
};

// Runs the program on a pseudo-terminal and types answer once it asks.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& home,
                          const std::string& answer) {
    std::vector<std::string> argv{ZELVO_SYNC_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(home);
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    for (auto& e : env)
        envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);

    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    TerminalRun run;
    bool answered = false;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the program has gone
        run.screen.append(buf, static_cast<std::size_t>(n));
        if (!answered && run.screen.find("[y/n]") != std::string::npos) {
            answered = ::write(master, answer.data(), answer.size()) ==
                       static_cast<ssize_t>(answer.size());
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

using PromptTest = CliTest;

TEST_F(PromptTest, AsksOnATerminalAndHonoursTheAnswer) {
    struct Case {
        std::string answer;
        int exitCode;
        bool mirrored;
    };
    const Case cases[] = {{"n\n", 3, false}, {"maybe\ny\n", 0, true}};
    tmp.Write("src/a.txt", "a");
    tmp.Mkdir("dst");
    tmp.Mkdir("run/home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const TerminalRun r = RunOnTerminal({src, dst}, scratch + "/home", c.answer);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.screen;
        EXPECT_EQ(Exists(copy), c.mirrored);  // a declined run leaves no copy folder behind
    }
    const TerminalRun yes = RunOnTerminal({"--yes", src, dst}, scratch + "/home", "");
    EXPECT_EQ(yes.exitCode, 0) << yes.screen;
    EXPECT_EQ(yes.screen.find("[y/n]"), std::string::npos);
}

}  // namespace
}  // namespace zd::test

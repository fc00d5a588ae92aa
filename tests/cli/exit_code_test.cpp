// The exit status for each way a run can end, and what goes to stderr with it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/strtab.h"
#include "platform/temp_names.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_mounts.h"

namespace zd::test {
namespace {

using ExitCodeTest = CliTest;

TEST_F(ExitCodeTest, BadCommandLinesAreUsageErrors) {
    tmp.Write("src/a", "a");
    tmp.Write("garbage.ofs", "LZSS but not a stream");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"src"},
        {"src", "dst", "third"},
        {"--frobnicate", "src", "dst"},
        {"--max-size", "0", "src", "dst"},
        {"--max-size", "1048577", "src", "dst"},
        {"--max-size", "12x", "src", "dst"},
        {"--lang", "3", "src", "dst"},
        {"src", "dst", "--lang"},
        {"--list"},
        {"--data", "garbage.ofs", "src", "dst"},
        {"--data", "garbage.ofs", "--list", "--run-all"},
        {"--data", "garbage.ofs", "--run"},
        {"--data", "garbage.ofs", "--run", "0"},
        {"--data", "garbage.ofs", "--list"},
        {"--data", "missing.ofs", "--list"},
        {"--data", "src", "--run-all"},
        {"--data", "", "--list"},
        {"--data=", "--list"},
        {"", "dst"},
        {"src", ""},
        {"-nx", "src", "dst"},
        {"-n-y", "src", "dst"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
    EXPECT_FALSE(Exists(dst));
}

TEST_F(ExitCodeTest, CombinedShortFlagsAreTakenOneByOne) {
    tmp.Write("src/a", "a");
    const CliResult r = Run({"-nq", src, dst});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(Exists(copy));  // -n: a dry run
    const CliResult y = Run({"-yq", src, dst});
    EXPECT_EQ(y.exitCode, 0) << y.err;
    EXPECT_EQ(ReadFile(copy + "/a"), "a");
}

// Refused in the language asked for, the built-in Russian by default.
TEST_F(ExitCodeTest, DataFilesThatAreNoRegularFilesOrTooBigOrJunkAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((tmp / "pipe.ofs").c_str(), 0600), 0);
    { std::ofstream big(tmp / "big.ofs", std::ios::binary); }
    std::filesystem::resize_file(tmp / "big.ofs", (64 << 20) + 1);  // sparse
    tmp.Write("junk.ofs", "no LZSS stream at all");
    struct Case {
        std::string file;
        int lang, message;
    };
    const Case cases[] = {{"pipe.ofs", 0, kMsgNotDataFile},
                          {"big.ofs", 0, kMsgDataFileTooBig},
                          {"junk.ofs", 2, kMsgNotDataFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CliProcess p({"--data", tmp / c.file, "--list", "--lang", std::to_string(c.lang)},
                     tmp.path(), scratch);
        // A program that hangs is killed after ten seconds, and the test fails.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 1000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) p.Signal(SIGKILL);
        });
        const CliResult r = p.Wait();
        done = true;
        watchdog.join();
        EXPECT_EQ(r.exitCode, 2);
        const std::string reason = BuiltinTable(c.lang).at(static_cast<std::size_t>(c.message));
        EXPECT_NE(r.err.find(tmp / c.file + ": " + reason), std::string::npos) << r.err;
    }
}

TEST_F(ExitCodeTest, ADriveThatIsNotPluggedInGivesOneUntilTheNewOneIsAccepted) {
    tmp.Write("src/a", "a");
    tmp.Mkdir("dst");
    tmp.Mkdir("images");
    std::string why;
    auto usb = test::TestMount::Make(test::DriveKind::Tmpfs, dst, tmp / "images", why);
    if (!usb) GTEST_SKIP() << why;
    ASSERT_EQ(Run({"-y", src, dst}).exitCode, 0);
    ASSERT_TRUE(usb->Unmount());
    const CliResult refused = Run({"-y", src, dst});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(BuiltinTable(0).at(kMsgOtherDrive)), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--new-drive"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(Run({"-y", "--new-drive", src, dst}).exitCode, 0);
    EXPECT_EQ(ReadFile(copy + "/a"), "a");
    EXPECT_EQ(Run({"-y", src, dst}).exitCode, 0);  // the new drive is the one expected now
}

TEST_F(ExitCodeTest, FailedChecksGiveOneWithTheReason) {
    struct Case {
        std::string name;
        std::string source, dest;
        int message;
    };
    tmp.Write("src/a", "a");
    tmp.Write("dst/empty/filled", "kept");
    tmp.Mkdir("empty");
    const Case cases[] = {
        {"missing source", tmp / "nowhere", dst, 121},
        {"copy onto itself", src, tmp.path(), 122},
        {"empty source beside a filled copy", tmp / "empty", dst, kMsgSourceEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = Run({c.source, c.dest});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(BuiltinTable(0).at(static_cast<std::size_t>(c.message))),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.rfind(c.source + "  ->  " + c.dest, 0), 0u) << r.out;
    }
    EXPECT_EQ(ReadFile(dst + "/empty/filled"), "kept");
}

TEST_F(ExitCodeTest, FailedOperationsGiveFourAndAreListed) {
    // The copy holds a file where the source has a folder; kept by --no-delete, it stands in
    // the way of the folder and of everything in it.
    tmp.Write("src/sub/inner.txt", "x");
    tmp.Write("src/top.txt", "y");
    tmp.Write("dst/src/sub", "in the way");
    const auto out = RunJson({"--no-delete", src, dst}, 4);
    ASSERT_EQ(out.size(), 1u);
    const Json& failed = out[0].at("failed");
    ASSERT_FALSE(failed.empty());
    // Named by the path in the copy that could not be written, as every failure of the copy is.
    bool innerListed = false;
    for (const Json& f : failed) {
        EXPECT_NE(f.at("op").get<std::string>(), "");
        EXPECT_NE(f.at("error").get<std::string>(), "");
        innerListed = innerListed || f.at("path").get<std::string>() == copy + "/sub/inner.txt";
    }
    EXPECT_TRUE(innerListed);
    EXPECT_EQ(ReadFile(copy + "/top.txt"), "y");

    std::filesystem::remove(copy + "/top.txt");
    const CliResult r = Run({"--no-delete", src, dst});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find(copy + "/sub/inner.txt: "), std::string::npos) << r.err;
}

bool HasTempFile(const std::string& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (IsTempName(e.path().filename().string())) return true;
    return false;
}

TEST_F(ExitCodeTest, SignalStopsABigCopyCleanly) {
    constexpr std::size_t kSize = 400 << 20;
    tmp.Mkdir("src");
    WriteBigFile(src + "/big.bin", kSize);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove_all(dst);
        tmp.Mkdir("dst");
        CliProcess p({"--json", src, dst}, tmp.path(), scratch);
        // Waits for the copy to begin (bounded, so that a broken program cannot hang the test).
        for (int i = 0; i < 60000 && !HasTempFile(copy); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Frozen while the signal is queued, so that the copy cannot run ahead of it.
        p.Signal(SIGSTOP);
        p.Signal(sig);
        p.Signal(SIGCONT);
        const CliResult r = p.Wait();
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_FALSE(HasTempFile(copy));
        // Either cancelled (no target) or finished before the signal took effect (whole).
        if (Exists(copy + "/big.bin")) {
            EXPECT_EQ(std::filesystem::file_size(copy + "/big.bin"), kSize);
        }
        const auto lines = ParseJsonLines(r.out);
        ASSERT_TRUE(lines && lines->size() == 1) << r.out;
        if (!Exists(copy + "/big.bin")) {
            EXPECT_TRUE((*lines)[0].at("interrupted").get<bool>());
        }
    }
}

// zelvo-sync in a shell that limits its address space to kib KiB; the exit status, stderr in err.
// (It and the next are unused under the sanitizers, whose builds skip the test that needs them.)
[[maybe_unused]] int RunLimited(long kib, const std::string& args, const std::string& errFile) {
    const std::string command = "ulimit -v " + std::to_string(kib) +
                                " && exec '" ZELVO_SYNC_BIN "' -q " + args + " >/dev/null 2>'" +
                                errFile + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[maybe_unused]] bool HasTempFileBelow(const std::string& root) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().filename().string().starts_with(".zelvo-tmp-")) return true;
    return false;
}

// With little memory: threads the system will not give are done without, and a run that cannot
// hold its trees ends with its own status and message, its temporary files gone.
TEST_F(ExitCodeTest, OutOfMemoryIsExitFiveAndNoThreadIsNoFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#else
    constexpr long kLimit = 12000;  // KiB: enough to start, not for a thread's stack
    tmp.Write("src/a/f", "f");
    tmp.Write("src/b/g", "g");
    tmp.Write("src/big", std::string(12000000, 'b'));  // a big file: copied by a thread of its own
    const std::string err = tmp / "err";
    EXPECT_EQ(RunLimited(kLimit, src + " " + dst, err), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(copy + "/b/g"), "g");
    EXPECT_EQ(std::filesystem::file_size(copy + "/big"), 12000000u);

    // Many files with long names: more than the limit can hold.
    const std::string name(200, 'n');
    for (int d = 0; d < 40; ++d) {
        const std::string folder = tmp / "many/" + std::to_string(d) + "/";
        std::filesystem::create_directories(folder);
        for (int f = 0; f < 500; ++f)
            std::ofstream(folder + name + std::to_string(f)) << 'x';
    }
    EXPECT_EQ(RunLimited(kLimit, tmp / "many" + " " + dst, err), 5);
    EXPECT_NE(ReadFile(err).find(BuiltinTable(0)[kMsgOutOfMemory]), std::string::npos)
        << ReadFile(err);
    EXPECT_FALSE(HasTempFileBelow(dst));
#endif
}

}  // namespace
}  // namespace zd::test

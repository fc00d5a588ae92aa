// The exit status for each way a run can end, and what goes to stderr with it.
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/strtab.h"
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
    const Case cases[] = {{"pipe.ofs", 0, kMsgNeFailDannyh},
                          {"big.ofs", 0, kMsgFailDannyhVelik},
                          {"junk.ofs", 2, kMsgNeFailDannyh}};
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
    EXPECT_NE(refused.err.find(BuiltinTable(0).at(kMsgDrugoiDisk)), std::string::npos)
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
        {"empty source beside a filled copy", tmp / "empty", dst, kMsgIstochnikPust},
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
    bool innerListed = false;
    for (const Json& f : failed) {
        EXPECT_NE(f.at("op").get<std::string>(), "");
        EXPECT_NE(f.at("error").get<std::string>(), "");
        innerListed = innerListed || f.at("path").get<std::string>() == src + "/sub/inner.txt";
    }
    EXPECT_TRUE(innerListed);
    EXPECT_EQ(ReadFile(copy + "/top.txt"), "y");

    std::filesystem::remove(copy + "/top.txt");
    const CliResult r = Run({"--no-delete", src, dst});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find(src + "/sub/inner.txt: "), std::string::npos) << r.err;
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

}  // namespace
}  // namespace zd::test

/*
 * Helpers that let a test run the program, inspect what it left behind and prepare its input.
 * RunJson goes through the fixture's Run and turns standard output into one object per line, while
 * Snapshot reduces a tree to a map that two calls can compare with ==. WriteDataFile builds an App
 * on fakes, fills it with tasks and saves it with the program's own code.
 */
#include "tests/cli/cli_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app.h"
#include "core/datafile.h"
#include "core/schedule.h"
#include "platform/datafile_store.h"
#include "tests/support/fakes.h"

namespace fs = std::filesystem;

namespace zd::test {

std::optional<std::vector<Json>> ParseJsonLines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        // With exceptions turned off, a bad line comes back as a discarded value. A blank line
        // counts as bad too, but empty text gives an empty list, not nullopt.
        if (j.is_discarded()) return std::nullopt;
        lines.push_back(std::move(j));
    }
    return lines;
}

std::vector<Json> CliTest::RunJson(std::vector<std::string> args, int expectedExit) const {
    args.insert(args.begin(), "--json");
    const CliResult r = Run(args);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets a list, perhaps empty, so it must check the size
    // before indexing.
    EXPECT_EQ(r.exitCode, expectedExit) << r.err;
    const auto lines = ParseJsonLines(r.out);
    EXPECT_TRUE(lines) << "not JSON lines: " << r.out;
    return lines.value_or(std::vector<Json>{});
}

std::map<std::string, std::string> Snapshot(const std::string& root, bool folderTimes) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The root itself gets no entry, so a missing root and an empty folder both give an empty map.
    if (!fs::exists(fs::symlink_status(root, ec))) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::ostringstream line;
        line << (st.st_mode & S_IFMT) << ' ' << (st.st_mode & 07777);
        // A folder's own size depends on the file system and its past entries, so it is left out.
        // Links are described as links, since lstat does not follow them.
        if (!S_ISDIR(st.st_mode)) line << ' ' << st.st_size;
        if (!S_ISDIR(st.st_mode) || folderTimes) line << ' ' << st.st_mtim.tv_sec;
        if (S_ISREG(st.st_mode)) line << ' ' << ReadFile(it->path());
        out[fs::relative(it->path(), root).string()] = line.str();
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string WriteDataFile(const std::string& folder, const Options& opt,
                          const std::vector<SavedTask>& tasks) {
    FakeBridge bridge;
    FakeClock clock;
    LinuxFileSystem fs;
    App app(bridge, clock, fs);
    app.opt = opt;
    app.ProgDir = folder;
    for (const SavedTask& s : tasks) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, Weekdays::None);
        t->Otkuda = s.source;
        t->Kuda = s.dest;
        t->Prim = s.note;
        t->Time = s.time;
        t->Date = s.date;
        // Days count from 1 and the array from 0: {1, 7} sets elements 0 and 6.
        for (const int d : s.days)
            t->DnNedel.at(static_cast<std::size_t>(d - 1)) = true;
        t->NaPause = s.paused;
        app.LisZadan.push_back(std::move(t));
    }
    // The local variable fs does not hide the namespace here, because a name before :: is looked
    // up among namespaces and types only.
    fs::create_directories(folder);
    EXPECT_TRUE(SohranitDannye(app));
    return folder + "/" + kDataFileName;
}

void WriteBigFile(const std::string& path, std::size_t size) {
    constexpr std::size_t kMiB = 1 << 20;
    std::string block(kMiB, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    std::ofstream out(path, std::ios::binary);
    // Whole blocks only: 2.5 MiB would give a file of 2 MiB, and less than 1 MiB an empty one.
    for (std::size_t n = 0; n < size / kMiB; ++n)
        out.write(block.data(), kMiB);
}

bool HasTempFile(const std::string& folder) {
    // With the error code a missing folder gives an empty loop and false, so a test can poll
    // before the copy has created the folder.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().starts_with(".zelvo-tmp-")) return true;
    return false;
}

}  // namespace zd::test

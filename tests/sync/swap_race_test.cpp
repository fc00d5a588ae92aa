// A copy folder that another user can write: root mirrors a shared 0777 folder, so the copy and
// its folders are 0777 too. While root's runs change the copy, that user swaps a folder of the
// copy for a symlink to a root-owned folder outside it (parked in a hidden folder of the copy,
// which the runs leave alone), over and over. Nothing outside the copy may change: not a byte,
// not a name, not a mode, and no temporary file may be left there.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "sync/runqueue.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/test_home.h"
#include "tests/support/unprivileged.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

constexpr long long kT = 1700000000;
constexpr int kFiles = 60;
constexpr int kRuns = 15;

// Every entry below a folder: its mode and, for files, its content.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) what += ":" + test::ReadAll(e.path().string());
        out[e.path().string().substr(root.size())] = what;
    }
    return out;
}

// What differs between two snapshots, as a short text: how many entries, and the first few.
std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
    std::map<std::string, std::string> all = before;
    all.insert(after.begin(), after.end());
    int n = 0;
    std::string shown;
    for (const auto& [name, what] : all) {
        const auto a = before.find(name), b = after.find(name);
        if (a != before.end() && b != after.end() && a->second == b->second) continue;
        if (++n <= 5) shown += " " + name;
    }
    return n == 0 ? std::string() : std::to_string(n) + " changed:" + shown;
}

class SwapRace : public test::SyncFixture {
  public:
    SwapRace() {
        app.opt.PokPreduprOkn = false;
        app.opt.PokVspOkn = false;
        app.opt.PokCopySkrytiPap = false;  // the parked link's hidden folder is left alone
        dir.Mkdir("src/T3/ro");
        dir.Mkdir("K");
        for (const char* folder : {"src", "src/T3", "K"})
            ::chmod((dir / folder).c_str(), 0777);
        for (int i = 0; i < kFiles; ++i)
            dir.Write("outside/" + Name(i), "precious " + Name(i));
        dir.Write("outside/ro/f", "precious");
        for (int n = 0; n <= kRuns; ++n)
            dir.Write("outside/gone" + std::to_string(n) + "/f", "precious");
        for (const char* folder : {"outside", "outside/ro"})
            ::chmod((dir / folder).c_str(), 0755);
    }
    static std::string Name(int i) { return "f" + std::to_string(i); }

    // Run n changes every file of the source, adds one and removes another, and replaces a
    // folder with another, so that the run replaces, creates and deletes files and folders in
    // the swapped folder.
    void ChangeSource(int n) {
        std::filesystem::remove_all(dir / ("src/T3/gone" + std::to_string(n - 1)));
        dir.Write("src/T3/gone" + std::to_string(n) + "/f", "new");
        ::chmod((dir / "src/T3/ro").c_str(), 0755);
        for (int i = 0; i < kFiles; ++i) {
            if (i == n % kFiles) {
                std::filesystem::remove(dir / ("src/T3/" + Name(i)));
                continue;
            }
            dir.Write("src/T3/" + Name(i), "run " + std::to_string(n) + " by the attacker?");
            dir.SetMtime("src/T3/" + Name(i), kT + 10 * n);
        }
        dir.Write("src/T3/ro/f", "run " + std::to_string(n));
        dir.SetMtime("src/T3/ro/f", kT + 10 * n);
        ::chmod((dir / "src/T3/ro").c_str(), 0555);  // the copy's folder gets opened up
    }
    void Mirror() {
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = dir / "src";
        t->Kuda = dir / "K";
        {
            std::lock_guard lock(app.listMutex);
            app.LisZapusk.push_back(std::move(t));
        }
        ZapuskOcheredi(app, PassStart::Scheduled, {});
    }
    // Another user swaps folder for a link to target, parked in the hidden folder park, in a
    // tight loop. When a run deleted the link in the folder's place (and made the folder anew),
    // the folder left parked goes further away and a new link is parked.
    std::unique_ptr<test::BackgroundAsNobody> Swapping(const std::string& folder,
                                                       const std::string& park,
                                                       const std::string& target) {
        dir.Mkdir(park);
        ::chmod((dir / park).c_str(), 0777);
        auto other = std::make_unique<test::BackgroundAsNobody>(
            [n = 0, from = dir / folder, park = dir / park, target]() mutable {
                const std::string link = park + "/link";
                struct stat parked {
                }, place{};
                const bool gone = ::lstat(link.c_str(), &parked) != 0;
                const bool swapped = ::lstat(from.c_str(), &place) == 0 && S_ISLNK(place.st_mode);
                if (gone || (S_ISDIR(parked.st_mode) && !swapped)) {
                    ::rename(link.c_str(), (park + "/old" + std::to_string(++n)).c_str());
                    ::symlink(target.c_str(), link.c_str());
                }
                ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
            });
        if (!other->Unprivileged()) std::fputs("the swapping runs as root here\n", stderr);
        return other;
    }
};

TEST_F(SwapRace, NothingOutsideTheCopyChangesWhileAFolderOfTheCopyIsSwapped) {
    ChangeSource(0);
    Mirror();
    ASSERT_TRUE(Exists("K/src/T3/f1"));
    const auto before = Snapshot(dir / "outside");
    test::GiveToNobody(dir / "K");
    const auto other = Swapping("K/src/T3", "K/src/.park", dir / "outside");
    for (int n = 1; n <= kRuns; ++n) {
        app.opt.UdalvKorzin = n % 2 == 0;  // deletions through the trash every other run
        ChangeSource(n);
        Mirror();
    }
    EXPECT_EQ(Changes(before, Snapshot(dir / "outside")), "");
}

// The source side is only read, but a run must never copy a file from outside the source.
TEST_F(SwapRace, NothingFromOutsideTheSourceIsCopiedWhileAFolderOfTheSourceIsSwapped) {
    ChangeSource(0);
    for (int i = 0; i < kFiles; ++i)
        dir.Write("secret/" + Name(i), "secret");
    ::chmod((dir / "secret").c_str(), 0700);
    test::GiveToNobody(dir / "src");
    const auto other = Swapping("src/T3", "src/.park", dir / "secret");
    for (int n = 1; n <= kRuns; ++n) {
        std::filesystem::remove_all(dir / "K/src");
        Mirror();
        for (const auto& [name, what] : Snapshot(dir / "K"))
            ASSERT_EQ(what.find("secret"), std::string::npos) << name << " in run " << n;
    }
}

}  // namespace
}  // namespace zd

// Writes the data file for bench/service_idle.sh and tests/desktop/service_desktop.sh: a daily
// task five hours ahead and a one-off task for each SECONDS (that many seconds ahead), all
// mirroring SOURCE into DEST.
//   zd-service-data FOLDER SOURCE DEST SECONDS...
#include <cmath>
#include <ctime>
#include <string>

#include "core/app.h"
#include "core/schedule.h"
#include "platform/datafile_store.h"
#include "platform/linux_filesystem.h"

namespace {

void Add(zd::App& app, const char* source, const char* dest, std::int64_t inSeconds, bool daily) {
    auto t = std::make_unique<zd::AListZadan>();
    zd::InitZadan(*t, daily);
    t->Otkuda = source;
    t->Kuda = dest;
    const zd::TDateTime at = zd::FromUnixLocal(std::time(nullptr) + inSeconds);
    if (!daily) t->Date = static_cast<std::int32_t>(std::floor(at));
    t->Time = at - std::floor(at);
    app.LisZadan.push_back(std::move(t));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    zd::Bridge bridge;
    zd::SystemClock clock;
    zd::LinuxFileSystem fs;
    zd::App app(bridge, clock, fs);
    app.ProgDir = argv[1];
    Add(app, argv[2], argv[3], 5 * 3600, true);
    for (int i = 4; i < argc; ++i)
        Add(app, argv[2], argv[3], std::stoll(argv[i]), false);
    return zd::SohranitDannye(app) ? 0 : 1;
}

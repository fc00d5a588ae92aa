// zelvo-sync: the command-line front end of the mirroring engine.
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/schedule_service.h"
#include "cli/session.h"
#include "core/app.h"

// Bad arguments end in kExitUsage before the mode is looked at, and help and version return before
// a session or the scheduler is started.
int main(int argc, char** argv) {
    using namespace zd::cli;
    const ParsedArgs parsed = ParseArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::cerr << "zelvo-sync: " << parsed.error << "\nTry 'zelvo-sync --help'.\n";
        return kExitUsage;
    }
    const CliArgs& args = parsed.args;
    switch (args.mode) {
        case Mode::Help:
            std::cout << UsageText();
            return kExitDone;
        case Mode::Version:
            std::cout << "zelvo-sync " << zd::kDataVersion << '\n';
            return kExitDone;
        default:
            break;
    }
    // localtime_r need not read TZ by itself, so the time zone is set up once here, ahead of both
    // the scheduler and a session.
    tzset();
    if (args.mode == Mode::Schedule) return RunSchedule(args);
    Session session(args);
    return session.Run();
}

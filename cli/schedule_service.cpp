#include "cli/schedule_service.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <thread>

#include "cli/history_print.h"
#include "platform/data_file_load.h"
#include "platform/datafile_store.h"
#include "platform/progdir.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "sync/scheduler.h"
#include "sync/unattended.h"

namespace zd::cli {

// The schedule lock and the eventfd that tells the loop a waiting thread took it. Shared with
// that thread, which may still wait in flock() when the process ends.
struct ScheduleService::Handover {
    explicit Handover(const std::string& dataFile)
        : lock(dataFile), taken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    SchedulerLock lock;
    posix::UniqueFd taken;
};

namespace {

void Signal(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

// The data file: the one named, else the program folder's.
std::string DataFileOf(const CliArgs& args, App& app) {
    app.ProgDir = ResolveProgDir(ExecutableDir());
    return args.dataFile.empty() ? DataFilePath(app) : args.dataFile;
}

}  // namespace

ScheduleService::ScheduleService(const CliArgs& args)
    : app_(bridge_, clock_, fs_),
      journal_(StateFolder()),
      dataFile_(DataFileOf(args, app_)),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      timerFd_(::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
      watch_(dataFile_),
      signals_(app_.run, [fd = stopFd_.get()] { Signal(fd); }) {
    bridge_.Attach(app_);
    app_.DataFile = dataFile_;
    handover_ = std::make_shared<Handover>(dataFile_);
    app_.journal = [this](const AListZadany& e) {
        if (!journal_.Append(e)) Log(journal_.Path() + ": " + std::strerror(errno));
        Log(HistoryText(app_, e));
    };
}

void ScheduleService::Log(const std::string& line) {
    std::cout << line << std::endl;
}

void ScheduleService::Load() {
    SpisokZadan old = std::move(app_.LisZadan);
    app_.LisZadan.clear();
    std::string error;
    if (!LoadDataFile(app_, dataFile_, error)) {
        Log("zelvo-sync: " + dataFile_ + ": " + error);
        app_.LisZadan = std::move(old);
        return;
    }
    // A task a running copy still refers to lives on until no run is left.
    for (auto& t : old)
        app_.Udalennye.push_back(std::move(t));
    OsvoboditUdalennye(app_);
    app_.strtab.LoadBuiltin(app_.opt.LangIndex);
    app_.MsgCaption = app_.strtab(kStrAttention);
    Log("zelvo-sync: " + dataFile_ + ": " + std::to_string(app_.LisZadan.size()) + " tasks");
}

void ScheduleService::WaitForSchedule() {
    std::thread([h = handover_] {
        if (h->lock.Take()) Signal(h->taken.get());
    }).detach();
}

void ScheduleService::Started(bool takeover) {
    SchedulerLock& lock = handover_->lock;
    if (!takeover) {
        app_.run.ZapuskVseNaStarte = app_.opt.ZapuskVseZadan;
    } else if (const auto last = lock.LastPass()) {
        OtmetitSdelannye(app_, *last);
    } else {
        app_.run.ZapuskVseNaStarte = false;
    }
    Log("zelvo-sync: the schedule of " + dataFile_ + " runs here");
    Pass();
}

void ScheduleService::Pass() {
    if (!handover_->lock.Held()) return;
    const TDateTime now = clock_.Now();
    lastPass_ = now;
    handover_->lock.SetLastPass(now);
    if (ProhodStatusa(app_).queued) StartRun();
    OsvoboditUdalennye(app_);
    ArmTimer(SledProhod(app_));
}

void ScheduleService::StartRun() {
    // What the queue marks when it takes an entry up, marked here, where the next passes look:
    // the occurrence was had.
    {
        std::lock_guard lock(app_.listMutex);
        for (const auto& e : app_.LisZapusk)
            if (e->OsnZadan) e->OsnZadan->BilZadan = true;
    }
    const bool started = runs_.Start([this] {
        handover_->lock.Forget();
        // Its own watcher: the service's thread is not in this process.
        new StopSignals(app_.run);  // lives until the process ends
        ZapuskOcheredi(app_, PassStart::Scheduled, {});
        app_.workers.Wait();
    });
    if (!started) {
        Log(std::string("zelvo-sync: the run goes on in the scheduler: ") + std::strerror(errno));
        ZapuskOcheredi(app_, PassStart::Scheduled, {});
        return;
    }
    OchistOchered(app_);
    app_.run.ZapuskVseNaStarte = false;
    // One run after another: while it goes on, the passes queue nothing, as during a run of
    // the queue in this process.
    app_.run.OcheredIdet = app_.opt.OsnPotok && runs_.Running();
}

void ScheduleService::RunEnded() {
    for (const std::string& line : runs_.Ended())
        Log(line);
    if (app_.run.OcheredIdet && !runs_.Running()) {
        app_.run.OcheredIdet = false;
        Pass();  // a task that came due during the run, while its minute lasts
    }
}

void ScheduleService::ArmTimer(TDateTime wake) {
    itimerspec spec{};
    // Whole seconds, rounded up: the pass must not come before its moment.
    if (std::isfinite(wake)) spec.it_value.tv_sec = static_cast<time_t>(ToUnixLocal(wake) + 1);
    ::timerfd_settime(timerFd_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

ExitCode ScheduleService::Run() {
    if (!stopFd_ || !timerFd_ || !watch_ || !handover_->taken) {
        std::cerr << "zelvo-sync: " << std::strerror(errno) << '\n';
        return kExitChecksFailed;
    }
    SchedulerLock& lock = handover_->lock;
    if (!lock.TakeService()) {
        std::cerr << "zelvo-sync: another zelvo-sync --schedule runs the tasks of " << dataFile_
                  << '\n';
        return kExitChecksFailed;
    }
    Load();
    if (lock.TryTake()) {
        Started(false);
    } else {
        Log("zelvo-sync: the desktop program runs the schedule; waiting until it lets go");
        WaitForSchedule();
    }
    while (!signals_.Received()) {
        std::vector<pollfd> fds = {{stopFd_.get(), POLLIN, 0},
                                   {handover_->taken.get(), POLLIN, 0},
                                   {watch_.Fd(), POLLIN, 0},
                                   {timerFd_.get(), POLLIN, 0}};
        for (const int fd : runs_.Fds())
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (std::any_of(fds.begin() + 4, fds.end(), [](const pollfd& p) { return p.revents; }))
            RunEnded();
        std::uint64_t count = 0;
        if (fds[1].revents && ::read(handover_->taken.get(), &count, sizeof count) > 0)
            Started(true);
        if (fds[2].revents && watch_.Saved()) {
            Load();
            // What ran before the tasks were read again counts as run.
            OtmetitSdelannye(app_, lastPass_);
            Pass();
        }
        if (fds[3].revents) {
            // ECANCELED: the clock was set; the pass finds the next moment anew.
            [[maybe_unused]] const ssize_t n = ::read(timerFd_.get(), &count, sizeof count);
            Pass();
        }
    }
    runs_.StopAll();
    app_.workers.Wait();
    lock.Release();
    Log("zelvo-sync: the scheduler stopped");
    return kExitDone;
}

ExitCode RunSchedule(const CliArgs& args) {
    ScheduleService service(args);
    return service.Run();
}

}  // namespace zd::cli

// New folders of a run copied by helper threads while the walk goes on. The file system writes
// folders on different paths in parallel (the files of one folder queue on that folder's lock,
// so helpers take whole folders, never single files). Each job gets a task of its own; its
// counts and failures join the walk's task when the walk is done with the parent folder
// (Finish), in the order the jobs came, so the run reads as if one thread had done it all.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/app.h"
#include "core/run_thread.h"

namespace zd {

// The copy threads worth having for a front end's App::copyThreads: the machine's cores, at most
// four (more only queue on the disk).
int CopyThreadsHere();

class NewFolderCopies {
  public:
    using Job = std::function<void(QueuedRun& part)>;

    NewFolderCopies(App& app, QueuedRun& task) : app_(app), task_(task) {}
    // Finishes, unless the walk is ending by an exception (the helpers are then only waited for).
    ~NewFolderCopies() noexcept(false) {
        if (std::uncaught_exceptions() == 0) Finish();
    }
    NewFolderCopies(const NewFolderCopies&) = delete;
    NewFolderCopies& operator=(const NewFolderCopies&) = delete;

    // Whether helpers may take folders: the front end allows more than one copy at a time, and
    // the run is not on the interface's thread (a run there keeps to that one thread).
    static bool Allowed(const App& app);
    // Runs job on a helper thread when one is free (and the system gives one), else here and now.
    void Run(Job job);
    // Waits for every job and adds what each did to the task; throws what a job threw (out of
    // memory) once all have ended.
    void Finish();

  private:
    struct Pending {
        QueuedRun part;
        RunThread helper;
    };
    bool TakeHelper();

    App& app_;
    QueuedRun& task_;
    std::vector<std::unique_ptr<Pending>> pending_;
};

}  // namespace zd

/*
 * Guards a run against writing into the wrong drive, using the app's optional drives object.
 * DriveRefusal asks it about a folder, RememberDrive records the folder's drive after a complete
 * run, and AcceptNewDrive lets the user give up the remembered drive. Without that object nothing
 * is refused, remembered or asked.
 */
#include "sync/drive_check.h"

#include "core/formatting.h"
#include "core/notifications.h"
#include "sync/taskrun.h"

namespace zd {

std::string DriveFolder(const App& app, const PutiZadachi& paths) {
    return app.Opt().CopyOnlyFiles ? paths.kuda : paths.kopiya;
}

CheckResult DriveRefusal(App& app, const std::string& folder) {
    CheckResult r;
    if (!app.drives) return r;
    switch (app.drives->Check(folder, r.path)) {
        case DriveVerdict::NotMounted:
            r.failure = CheckFailure::DriveNotMounted;
            return r;
        case DriveVerdict::Other:
            r.failure = CheckFailure::OtherDrive;
            return r;
        case DriveVerdict::Known:
        case DriveVerdict::FirstSeen:
            break;
    }
    // Check may have filled in the path; a passed result carries none.
    r.path.clear();
    return r;
}

void RememberDrive(App& app, const QueuedRun& task) {
    if (app.drives) app.drives->Remember(DriveFolder(app, task.Puti));
}

bool AcceptNewDrive(App& app, const QueuedRun& task, const std::string& refusal) {
    if (!app.drives || !app.drives->askForNewDrive ||
        task.Proverka.failure != CheckFailure::OtherDrive)
        return false;
    const std::string text = TekstPuti(task.Otkuda, task.Kuda, true) + "\n\n" + kPad15 + refusal +
                             "\n\n" + kPad15 + app.strtab(kStrNewDrive);
    app.bridge.Beep(Sound::Exclamation);
    if (!app.bridge.MessageBox(kPad15 + text + kPad15, app.MsgCaption, 1, Buttons::YesNo))
        return false;
    // Only the old drive is dropped here; recording the new one is left to RememberDrive.
    app.drives->Forget(DriveFolder(app, task.Puti));
    return true;
}

}  // namespace zd

#include "sync/drive_check.h"

#include "core/formatting.h"
#include "core/notifications.h"
#include "sync/taskrun.h"

namespace zd {

std::string DriveFolder(const App& app, const PutiZadachi& paths) {
    return app.Opt().CopyOnlyFiles ? paths.kuda : paths.kopiya;
}

std::string DriveRefusal(App& app, QueuedRun& task, const std::string& folder) {
    task.otherDrive = false;
    if (!app.drives) return {};
    std::string where;
    switch (app.drives->Check(folder, where)) {
        case DriveVerdict::NotMounted:
            return app.strtab(kMsgDiskNeSmontirovan) + "  " + where;
        case DriveVerdict::Other:
            task.otherDrive = true;
            return app.strtab(kMsgDrugoiDisk) + "  " + where;
        case DriveVerdict::Known:
        case DriveVerdict::FirstSeen:
            break;
    }
    return {};
}

void RememberDrive(App& app, const QueuedRun& task) {
    if (app.drives) app.drives->Remember(DriveFolder(app, task.Puti));
}

bool AcceptNewDrive(App& app, const QueuedRun& task, const std::string& refusal) {
    if (!app.drives || !app.drives->askForNewDrive || !task.otherDrive) return false;
    const std::string text = TekstPuti(task.Otkuda, task.Kuda, true) + "\n\n" + kPad15 + refusal +
                             "\n\n" + kPad15 + app.strtab(kStrNovyiDisk);
    app.bridge.Beep(Sound::Exclamation);
    if (!app.bridge.MessageBox(kPad15 + text + kPad15, app.MsgCaption, 1, Buttons::YesNo))
        return false;
    app.drives->Forget(DriveFolder(app, task.Puti));
    return true;
}

}  // namespace zd

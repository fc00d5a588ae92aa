// A task page on a test clock, with scripted dialogs and the bridge connected as the main
// window connects it. Both models run under QAbstractItemModelTester all the time.
#pragma once

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <memory>

#include "core/formatting.h"
#include "core/history.h"
#include "core/schedule.h"
#include "tasks/history_model.h"
#include "tasks/history_panel.h"
#include "tasks/run_control.h"
#include "tasks/task_list_model.h"
#include "tasks/tasks_page.h"
#include "tests/support/fakes.h"
#include "ui/dialogs.h"
#include "ui/list_view.h"
#include "ui/qt_bridge.h"

namespace zd::test {

struct PageFixture {
    PageFixture() {
        page.Connect(bridge);
        page.EnableRunControls(true);
    }

    // A configured task appended to the list (not through the editor).
    AListZadan& AddTask(const std::string& otkuda, const std::string& kuda,
                        const std::string& prim = {}) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, Weekdays::None);
        t->Otkuda = otkuda;
        t->Kuda = kuda;
        t->Prim = prim;
        app.LisZadan.push_back(std::move(t));
        page.TasksReset();
        return *app.LisZadan.back();
    }

    // Selects exactly the given rows of a view.
    static void Select(QAbstractItemView* view, std::initializer_list<int> rows) {
        view->selectionModel()->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    FakeClock clock;  // Wednesday 2023-03-15 12:00
    ScriptedDialogs dialogs;
    QtBridge bridge{dialogs};
    SwitchFs testFs;  // the real file system unless a case puts another in its place
    App app{bridge, clock, testFs};
    RunControl run{app};
    TasksPage page{app, run};
    QAbstractItemModelTester taskTester{page.TaskModel()};
    QAbstractItemModelTester historyTester{page.History()->Model()};
};

}  // namespace zd::test

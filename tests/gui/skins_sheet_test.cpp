// Every skin must keep the task page readable: text on the coloured rows, the run, pause and
// stop pictures on the buttons, and the check boxes. With ZD_SKIN_SHEET set to a file name the
// test also writes one picture of all skins side by side, to look at.
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "core/schedule.h"
#include "shell/skins.h"
#include "tasks/page_actions.h"
#include "tasks/task_list_model.h"
#include "tests/support/fakes.h"
#include "ui/contrast.h"

namespace zd {

namespace {

// The mean colour of the picture's visible pixels.
QColor InkOf(const QIcon& icon) {
    return Ink(icon.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32));
}

// The strongest contrast of the check box's indicator against the window around it.
double BoxContrast(bool checked) {
    QCheckBox box;
    box.setChecked(checked);
    box.resize(box.sizeHint());
    const QImage img = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect r = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QColor window = QApplication::palette().color(QPalette::Window);
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, Contrast(img.pixelColor(x, y), window));
    return best;
}

constexpr QStyle::StandardPixmap kGlyphs[] = {QStyle::SP_FileDialogNewFolder,
                                              QStyle::SP_FileDialogDetailedView,
                                              QStyle::SP_TrashIcon,
                                              QStyle::SP_DriveHDIcon,
                                              QStyle::SP_BrowserReload,
                                              QStyle::SP_MediaSeekForward,
                                              QStyle::SP_MediaPlay,
                                              QStyle::SP_MediaPause,
                                              QStyle::SP_MediaStop};

// Tasks in each row colour: paused, due within the hour, past, and an ordinary one.
struct Rows {
    Rows() {
        for (const double ostal : {0.5, 0.01, -0.01, 3.0}) {
            auto t = std::make_unique<AListZadan>();
            InitZadan(*t, Weekdays::None);
            t->Otkuda = "/home/user/Documents";
            t->Kuda = "/media/backup";
            t->Ostal = ostal;
            t->NaPause = app.LisZadan.empty();
            app.LisZadan.push_back(std::move(t));
        }
        model.Reset();
    }
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
    TaskListModel model{app};
};

// One cell of the sheet: the skin's name, the coloured rows, the buttons and check boxes.
QImage Cell(int skin, Rows& rows) {
    QWidget cell;
    cell.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&cell);
    column->addWidget(new QLabel(QString::number(skin) + "  " + SkinName(skin)));
    auto* view = new QTableView;
    view->setModel(&rows.model);
    view->verticalHeader()->hide();
    view->setColumnWidth(0, 90);
    view->setFixedHeight(120);
    column->addWidget(view);
    auto* row = new QHBoxLayout;
    for (const auto image : kGlyphs) {
        auto* b = new QToolButton;
        b->setIcon(Glyph(image));
        b->setIconSize(QSize(24, 24));
        row->addWidget(b);
    }
    for (const bool on : {true, false}) {
        auto* box = new QCheckBox(on ? "Пн" : "Вт");
        box->setChecked(on);
        row->addWidget(box);
    }
    column->addLayout(row);
    cell.resize(380, 200);
    return cell.grab().toImage();
}

}  // namespace

class SkinsSheetTest : public QObject {
    Q_OBJECT
  private slots:
    void everySkinReads() {
        Rows rows;
        constexpr int kColumns = 6;
        const QSize cellSize(380, 200);
        QImage sheet(cellSize.width() * kColumns,
                     cellSize.height() * ((kSkinCount + kColumns - 1) / kColumns),
                     QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        QStringList unreadable;
        for (int skin = 0; skin < kSkinCount; ++skin) {
            QVERIFY(ApplySkin(*qApp, skin));
            const QPalette palette = QApplication::palette();
            for (int r = 0; r < rows.model.rowCount(); ++r) {
                const QModelIndex i = rows.model.index(r, 0);
                const QVariant bg = rows.model.data(i, Qt::BackgroundRole);
                if (!bg.isValid()) continue;
                const QVariant fg = rows.model.data(i, Qt::ForegroundRole);
                const QColor text =
                    fg.isValid() ? fg.value<QColor>() : palette.color(QPalette::Text);
                if (Contrast(text, bg.value<QColor>()) < 4.5)
                    unreadable << SkinName(skin) + " row " + QString::number(r);
            }
            // Dark skins draw check boxes, and the pictures too dark to read in their own
            // colours, in their text colour (light skins keep the style's own).
            for (const bool checked : {false, true}) {
                if (SkinIsDark(skin) && BoxContrast(checked) < 3)
                    unreadable << SkinName(skin) + " check box " + QString::number(checked);
            }
            for (const auto image : kGlyphs) {
                if (SkinIsDark(skin) &&
                    Contrast(InkOf(Glyph(image)), palette.color(QPalette::Button)) < 3)
                    unreadable << SkinName(skin) + " picture " + QString::number(image);
            }
            painter.drawImage((skin % kColumns) * cellSize.width(),
                              (skin / kColumns) * cellSize.height(), Cell(skin, rows));
        }
        painter.end();
        if (const QByteArray out = qgetenv("ZD_SKIN_SHEET"); !out.isEmpty()) sheet.save(out);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    }
};

}  // namespace zd

QTEST_MAIN(zd::SkinsSheetTest)
#include "skins_sheet_test.moc"

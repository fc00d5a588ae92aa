/*
 * Lets the user edit exclusion patterns, one per line, and shows how many entries of a source they
 * leave out. Each edit restarts a timer; when it fires, a worker thread counts and posts its
 * result back to the dialog's thread. At most one worker exists at a time, and a generation number
 * keeps a late result of an earlier count off the label.
 */
#include "tasks/exclusions_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/exclude_rules.h"
#include "core/strtab.h"
#include "core/utf.h"
#include "sync/exclusion_count.h"
#include "ui/qstr.h"

namespace zd {

namespace {

constexpr int kCountDelayMs = 300;  // typing pauses this long before a new count starts

}  // namespace

// Ends every pattern with a newline, the last one too; PatternsOfText adds no empty pattern for
// it, so the list survives the round trip.
QString PatternsText(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& p : patterns)
        text += p + "\n";
    const std::u16string wide = Utf8ToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Drops lines that are empty or hold only spaces, but keeps the spaces around a pattern. For
// "*.tmp", a line of two spaces and "build", i goes 0, 6, 9, 15 and the result is {"*.tmp",
// "build"}.
std::vector<std::string> PatternsOfText(const QString& text) {
    std::vector<std::string> out;
    const std::string bytes = Utf16ToUtf8(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    for (std::size_t i = 0; i < bytes.size();) {
        // find gives npos on a last line without a newline; min turns that into the end of the
        // text.
        const std::size_t end = std::min(bytes.find('\n', i), bytes.size());
        const std::string line = bytes.substr(i, end - i);
        if (line.find_first_not_of(' ') != std::string::npos) out.push_back(line);
        i = end + 1;
    }
    return out;
}

ExclusionsDialog::ExclusionsDialog(App& app, std::string source,
                                   const std::vector<std::string>& patterns, bool deleteExcluded,
                                   QWidget* parent)
    : QDialog(parent),
      app_(app),
      source_(std::move(source)),
      edit_(new QPlainTextEdit(PatternsText(patterns), this)),
      deleteExcluded_(new QCheckBox(Q(app.strtab(kStrDeleteExcluded)), this)),
      count_(new QLabel(this)),
      delay_(new QTimer(this)) {
    setObjectName(QStringLiteral("ExclusionsDialog"));
    setWindowTitle(Q(app.strtab(kStrExclusionsTitle)));
    edit_->setObjectName(QStringLiteral("Memo_Exclusions"));
    deleteExcluded_->setObjectName(QStringLiteral("Check_DeleteExcluded"));
    deleteExcluded_->setChecked(deleteExcluded);
    count_->setObjectName(QStringLiteral("Label_ExcludedCount"));
    auto* hint = new QLabel(Q(app.strtab(kStrExclusionsHint)), this);
    hint->setObjectName(QStringLiteral("Label_ExclusionsHint"));
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{hint, edit_, count_, deleteExcluded_, buttons})
        layout->addWidget(w);
    resize(520, 360);
    delay_->setSingleShot(true);
    delay_->setInterval(kCountDelayMs);
    // Without a source there is nothing to count, so neither the timer nor the edits are connected
    // and CountText stays empty.
    if (source_.empty()) return;
    connect(delay_, &QTimer::timeout, this, &ExclusionsDialog::StartCount);
    // Starting a running timer begins its interval again, so a burst of typing leads to one count,
    // 300 ms after the last change.
    connect(edit_, &QPlainTextEdit::textChanged, delay_, qOverload<>(&QTimer::start));
    StartCount();
}

// Builds the same dialog with an empty source, which turns counting off, then hides the two
// widgets that need one. The hint is looked up by its object name because no member keeps it.
ExclusionsDialog::ExclusionsDialog(App& app, const std::vector<std::string>& patterns,
                                   QWidget* parent)
    : ExclusionsDialog(app, {}, patterns, false, parent) {
    auto* hint = findChild<QLabel*>(QStringLiteral("Label_ExclusionsHint"));
    hint->setText(Q(app.strtab(kStrGlobalExclusions)) + u'\n' + hint->text());
    deleteExcluded_->hide();
    count_->hide();
}

ExclusionsDialog::~ExclusionsDialog() {
    // The count ends before the dialog does: it posts its result to the dialog.
    counter_.request_stop();
    if (counter_.joinable()) counter_.join();
}

std::vector<std::string> ExclusionsDialog::Patterns() const {
    return PatternsOfText(edit_->toPlainText());
}

bool ExclusionsDialog::DeleteExcluded() const {
    return deleteExcluded_->isChecked();
}

// Empty from the start of a count until its result arrives, so a caller can tell a finished count
// from the "…" placeholder.
QString ExclusionsDialog::CountText() const {
    return counted_ ? count_->text() : QString();
}

// Runs on the dialog's thread and blocks until the previous worker has ended, so how fast that
// count reacts to its stop request decides how long the window waits.
void ExclusionsDialog::StartCount() {
    counter_.request_stop();
    if (counter_.joinable()) counter_.join();
    counted_ = false;
    const QString label = Q(app_.strtab(kStrLeftOutOfSource)) + QStringLiteral(": ");
    count_->setText(label + QStringLiteral("…"));
    const unsigned generation = ++generation_;
    ExcludeRules rules = RulesFor(app_.opt.excludePatterns, Patterns());
    // The worker gets its own copies of the rules and options, so later changes to them cannot
    // race with the count. It still reads app_.fs and source_ through this, which is why the
    // destructor has to join it.
    counter_ = std::jthread([this, generation, label, rules = std::move(rules),
                             options = app_.opt](std::stop_token stop) {
        const auto count = CountExclusions(app_.fs, options, source_, rules, stop);
        if (!count) return;
        // Shows the excluded entries against the total: 3 excluded and 7 listed give "3 / 10".
        const QString text = label + QString::number(count->excluded) + QStringLiteral(" / ") +
                             QString::number(count->excluded + count->listed);
        // Widgets may only be touched on the GUI thread, so the label is set through a queued
        // call.
        QMetaObject::invokeMethod(
            this, [this, generation, text] { Counted(generation, text); }, Qt::QueuedConnection);
    });
}

void ExclusionsDialog::Counted(unsigned generation, QString text) {
    // A result may already be queued when the next count starts, and joining the worker does not
    // withdraw it. If count 1 has posted and an edit starts count 2, Counted(1) finds generation_
    // at 2 and is ignored.
    if (generation != generation_) return;
    count_->setText(text);
    counted_ = true;
}

}  // namespace zd

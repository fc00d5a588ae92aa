/*
 * Answers the engine's calls with text on stderr and y/n lines read from stdin. Events worth
 * telling go through PlainText to Notice, questions to Prompt, and percent and file to
 * DrawProgress. The run state's ProgressWindowShown gates the progress line, so nothing is drawn
 * before Attach. mutex_ guards stderr and the progress state: Notice and Prompt call ClearProgress
 * under it first, so that their text does not land on a drawn progress line.
 */
#include "cli/terminal_bridge.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

#include "cli/task_report.h"
#include "core/app.h"
#include "core/utf.h"

namespace zd::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kPollMs = 100;

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::size_t TerminalColumns() {
    winsize ws{};
    // A failed call or a width under 20 (0 included) falls back to 80, so the subtraction in
    // DrawProgress cannot wrap below zero.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
    return 80;
}

// A line typed on stdin, or nothing when stdin ended or stop() became true first.
std::optional<std::string> ReadLine(const std::function<bool()>& stop) {
    std::string line;
    for (;;) {
        if (stop && stop()) return std::nullopt;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // A timeout only loops back to the stop() check, so a stop request is noticed within about
        // 100 ms with no key pressed.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        char c = 0;
        // One byte at a time: what follows the newline stays in stdin, where the next poll() can
        // see it.
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
}

// A name as one terminal line: control characters (a newline in a name) shown as '?'.
std::string Printable(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

}  // namespace

std::string PlainText(const std::string& dialogText) {
    std::istringstream in(dialogText);
    std::string out, line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty()) continue;
        // The break goes in front of each later line, so the result has none at its end: "  A \n\n
        // B" gives "A\nB".
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

TerminalBridge::TerminalBridge(TerminalSettings settings) : settings_(std::move(settings)) {}

void TerminalBridge::Attach(RunState& run) {
    run_ = &run;
    ShowProgress();
}

void TerminalBridge::ShowProgress() {
    if (run_) run_->ProgressWindowShown = settings_.progressLine;
}

bool TerminalBridge::Ask(App& /*app*/, Question /*question*/, const std::string& text,
                         const std::vector<const QueuedRun*>& /*tasks*/) {
    const bool yes = !settings_.askUser || Prompt(text);
    // Stays set for the life of the bridge; a later yes does not take it back.
    if (!yes) declined_ = true;
    return yes;
}

void TerminalBridge::Failure(App& /*app*/, Fault /*fault*/, const std::string& text) {
    if (!settings_.quiet) Notice(PlainText(text));
}

void TerminalBridge::Analysed(App& /*app*/, const RunAnalysed& analysed) {
    // The atomic is loaded once, so the pointer tested is the pointer used even if Collect changes
    // it meanwhile.
    if (ReportCollector* c = collector_) c->Analysed(analysed);
}

void TerminalBridge::RunEnded(App& app, const RunEnd& end) {
    if (ReportCollector* c = collector_) c->Finished(end);
    // The collector hears of each end, but a notice is only for a lone task that the user started
    // and that ended after its analysis.
    if (!end.analysedOnly || end.start == PassStart::Scheduled || !end.onlyTask) return;
    if (app.Opt().PreduprOknEdintich && !settings_.quiet)
        Notice(PlainText(end.display + "\n" + end.result));
}

void TerminalBridge::PassEnded(App& app, const PassEnd& end) {
    // Tasks in threads of their own still report progress, so their line must stay on.
    if (end.runsGoOn) return;
    HideProgressWindow();
    if (end.start == PassStart::Scheduled || settings_.quiet) return;
    const int message = end.stopped ? kMsgRunAborted : kMsgRunCompleted;
    Notice(PlainText(end.display + "\n" + app.strtab(message)));
}

// An empty or unknown answer asks again; ended input or a stop request counts as no.
bool TerminalBridge::Prompt(const std::string& text) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            ClearProgress();
            std::cerr << PlainText(text) << "\n[y/n] " << std::flush;
        }
        // mutex_ is free again here, so other threads can print while the answer is awaited.
        const auto answer = ReadLine(settings_.stopRequested);
        if (!answer) {
            std::cerr << '\n';
            return false;
        }
        const std::string a = Trim(*answer);
        if (a == "y" || a == "Y" || a == "yes") return true;
        if (a == "n" || a == "N" || a == "no") return false;
    }
}

void TerminalBridge::Notice(const std::string& line) {
    std::lock_guard lock(mutex_);
    ClearProgress();
    std::cerr << line << '\n' << std::flush;
}

void TerminalBridge::HideProgressWindow() {
    std::lock_guard lock(mutex_);
    ClearProgress();
    // Progress drops later updates until one arrives with open set.
    if (run_) run_->ProgressWindowShown = false;
}

void TerminalBridge::Progress(RunProgress progress) {
    if (progress.open) ShowProgress();
    if (!run_ || !run_->ProgressWindowShown || (!progress.file && !progress.percent)) return;
    std::lock_guard lock(mutex_);
    if (progress.file) file_ = std::move(*progress.file);
    if (progress.percent) percent_ = *progress.percent;
    DrawProgress(progress.percent == 100);
}

void TerminalBridge::RunOnUi(const std::function<void()>& fn) {
    // Recursive, so fn may call RunOnUi again on the same thread; apart from mutex_, so fn may
    // also call Notice.
    std::lock_guard lock(uiMutex_);
    fn();
}

void TerminalBridge::DrawProgress(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Skipped draws lose nothing: file_ and percent_ are already stored for the next one. 100
    // percent is forced, as no later draw may follow.
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    char head[16];
    std::snprintf(head, sizeof head, "%3d%%  ", percent_);
    // One column stays free so the line does not wrap, which "\r" could not undo: 80 columns less
    // 1 less the 6 of " 42%  " leave 73.
    const std::size_t room = TerminalColumns() - 1 - std::string_view(head).size();
    std::cerr << "\r\033[K" << head << Utf8Left(Printable(file_), room) << std::flush;
    lineDrawn_ = true;
}

void TerminalBridge::ClearProgress() {
    if (!lineDrawn_) return;
    std::cerr << "\r\033[K" << std::flush;
    lineDrawn_ = false;
}

}  // namespace zd::cli

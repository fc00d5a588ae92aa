/*
 * Turns SIGTERM and the session manager's request into Qt signals. The handler only writes a byte
 * to one end of a socket pair; a notifier on the other end wakes the event loop, and ReadSignal
 * emits terminated from there. The descriptor is published before the handler is installed, and
 * the handler is removed before the sockets close.
 */
#include "shell/session_end.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace zd {

namespace {

// The write end for the handler: a signal handler may only do async-signal-safe things.
volatile sig_atomic_t gWriteFd = -1;

void OnTerm(int) {
    const char byte = 1;
    const int fd = gWriteFd;
    if (fd >= 0) [[maybe_unused]]
        const auto n = ::write(fd, &byte, 1);
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) == 0) {
        gWriteFd = fds_[0];
        notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::ReadSignal);
        struct sigaction action {};
        action.sa_handler = OnTerm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit saveRequested(); });
    }
}

SessionEnd::~SessionEnd() {
    ::signal(SIGTERM, SIG_DFL);
    gWriteFd = -1;
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void SessionEnd::ReadSignal() {
    char bytes[16];
    // The socket does not block, so the loop ends once it is empty; several signals waiting
    // together give one terminated.
    while (::read(fds_[1], bytes, sizeof bytes) > 0) {
    }
    emit terminated();
}

}  // namespace zd

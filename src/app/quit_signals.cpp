#include "app/quit_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "base/system_log.h"

namespace rz {
namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the event loop. Process-wide, as handlers are.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int number) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds a quit that has not been read yet.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

std::string signalName(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(number);
    }
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        systemLog(std::string("QuitSignals: no socket pair (") + std::strerror(errno) +
                  "); signals end the program without saving.");
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kQuitSignals) {
        sigaction(number, &action, nullptr);
    }
    installed_ = true;
}

QuitSignals::~QuitSignals() {
    if (!installed_) {
        return;
    }
    for (const int number : kQuitSignals) {
        std::signal(number, SIG_DFL);
    }
    delete notifier_;  // before the socket it watches is closed
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1) {
        // A burst of signals (a desktop's logout sends several) is one quit: the ones after the
        // first are read and dropped, so that the log tells of it once.
        if (!quitting_) {
            systemLog("Quitting on " + signalName(byte) + ".");
            quitting_ = true;
        }
    }
    // As the Quit menu item ends the run: quit() would close the windows first, and closing
    // the main window is the other road out, which keeps less.
    QCoreApplication::exit(0);
}

}  // namespace rz

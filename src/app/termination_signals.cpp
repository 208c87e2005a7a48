/*
 * Carries a signal from its handler, where little may be called, over a socket pair to the event
 * loop, where quitting is possible. Installing needs an existing application object, and a second
 * call after the pair is made does nothing.
 */
#include "termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
int signalPair[2] = {-1, -1}; // [0] read by the event loop, [1] written by the handler

void onSignal(int number) {
    // The write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPair[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnTerminationSignals() {
    if (signalPair[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char bytes[16];
        // The socket does not block, so the loop ends once the pair is empty.
        while (::read(signalPair[0], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        for (const int number : handled)
            std::signal(number, SIG_DFL);
        QCoreApplication::quit();
    });
    // Handlers are installed last, because onSignal needs a valid signalPair.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handled)
        ::sigaction(number, &action, nullptr);
}

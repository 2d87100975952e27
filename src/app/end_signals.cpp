#include "app/end_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#endif

namespace app {

#ifdef Q_OS_UNIX
namespace {

int signalPipe[2] = {-1, -1};

// A signal handler may do almost nothing: it writes one byte, and the event loop reads it.
void WriteSignal(int number)
{
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void OnEndSignals(const std::function<void()>& endAction)
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [endAction] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1 && endAction) endAction();
    });
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}
#else
void OnEndSignals(std::function<void()>) {}
#endif

}  // namespace app

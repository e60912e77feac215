#include "platform/quit_signals.h"

#include "model/logging_category.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Signals that ask the application to quit.
CORVANE_LOGGING_CATEGORY(lcQuitSignals, "QuitSignals", "CORVANE_PLATFORM_DEBUG")

namespace {

int wakeFds[2] = { -1, -1 };
std::atomic<bool> quitting{ false };

void onSignal(int signal)
{
    if (quitting.exchange(true)) {
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &number, 1);
}

} // namespace

namespace QuitSignals {

void install()
{
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        while (::read(wakeFds[0], &number, 1) == 1)
            qCInfo(lcQuitSignals) << "quitting on signal" << number;
        QCoreApplication::quit();
    });
    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

bool quitRequested()
{
    return quitting.load();
}

} // namespace QuitSignals

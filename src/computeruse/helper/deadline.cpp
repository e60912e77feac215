#include "computeruse/helper/deadline.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace ComputerUseHelper::Deadline {

namespace {

struct Outcome {
    QByteArray line;
    int status;
};

enum Phase : int { Running, Answered, Expired };

std::atomic<const Outcome *> current{ nullptr };
std::atomic<int> phase{ Running };
static_assert(std::atomic<const Outcome *>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Every outcome ever set stays alive: the handler may be reading the one it loaded.
std::vector<std::unique_ptr<const Outcome>> &outcomes()
{
    static std::vector<std::unique_ptr<const Outcome>> all;
    return all;
}

void writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

// Async-signal-safe: atomics, write and _exit only.
void expire(int)
{
    int expected = Running;
    if (!phase.compare_exchange_strong(expected, Expired))
        return; // the command is writing its own answer
    const Outcome *outcome = current.load();
    if (outcome)
        writeAll(outcome->line.constData(), size_t(outcome->line.size()));
    _exit(outcome ? outcome->status : 1);
}

void setTimer(std::chrono::milliseconds after)
{
    itimerval timer{};
    timer.it_value.tv_sec = time_t(after.count() / 1000);
    timer.it_value.tv_usec = suseconds_t(after.count() % 1000 * 1000);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

void arm(std::chrono::milliseconds after, const QByteArray &line, int status)
{
    setOutcome(line, status);
    struct sigaction action {
    };
    action.sa_handler = expire;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    setTimer(std::max(after, std::chrono::milliseconds(1)));
}

void setOutcome(const QByteArray &line, int status)
{
    outcomes().push_back(std::make_unique<const Outcome>(Outcome{ line, status }));
    current.store(outcomes().back().get());
}

void print(const QByteArray &line)
{
    int expected = Running;
    if (!phase.compare_exchange_strong(expected, Answered)) {
        for (;;)
            pause();
    }
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    setTimer(std::chrono::milliseconds(0));
}

} // namespace ComputerUseHelper::Deadline

#pragma once

#include <QObject>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>

// The account store's work off the GUI thread (file reads, folder moves, usage probes that start a
// CLI): each piece on a thread of its own, never the global pool, which a blocked probe could
// starve. The result comes back to the context's thread as a queued call and is dropped when the
// context is gone by then; the GUI thread never waits for a worker.
namespace AccountTasks {

namespace detail {
void started();
void finished();
} // namespace detail

// Runs `work()` on a new thread, then `apply(result)` on the context's thread while it exists.
template <typename Work, typename Apply> void run(QObject *context, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<std::optional<Result>>();
    detail::started();
    QThread *thread = QThread::create([result, work = std::move(work)]() mutable { result->emplace(work()); });
    QObject::connect(thread, &QThread::finished, context,
        [result, apply = std::move(apply)]() mutable { apply(std::move(**result)); });
    // Queued on the GUI thread after the call above, so a task counts as running until its result
    // has been handed over (or dropped).
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        detail::finished();
        thread->deleteLater();
    });
    thread->start();
}

// Pieces of work whose result has not been handed over yet (tests wait for none before they look).
int running();

} // namespace AccountTasks

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

// Work that must not run on the GUI thread (a CLI check, a keychain read, a file sweep, a scan of
// the skill folders), its result handed back to the GUI thread.
//
// `run` gives each job a thread of its own, never the global pool: a child process may block it
// for long. `runPooled` is for short, bounded work (a small file read, an icon look-up) and takes a
// thread of the global pool.
//
// The worker holds its context only weakly: the result comes back as a queued call on the GUI
// thread, guarded by a QPointer, and is dropped when the context is gone by then. (Qt 6.4's
// QFuture::then(context, ...) asserts when the context dies while the work runs.) Contexts live on
// the GUI thread. Work whose result may be overtaken carries a generation (or a TaskHandle) taken
// when it starts, and `apply` compares it with the context's state before it changes anything. The
// GUI thread never waits for a worker.
namespace BackgroundJob {

namespace detail {

enum class Runner { OwnThread, Pool };

// Counts the job and runs `body` by `runner`. A job that hands a result back stays pending until
// finishHandBack; one that does not stops being pending when `body` returns.
void start(Runner runner, bool handsBack, std::move_only_function<void()> body);
// On the GUI thread, once a job's result was applied or dropped.
void finishHandBack();

template <typename Work, typename Apply> void run(Runner runner, const QObject *context, Work work, Apply apply)
{
    QPointer<const QObject> guard(context);
    start(runner, true, [guard, work = std::move(work), apply = std::move(apply)]() mutable {
        const auto handBack = [&guard](auto deliver) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, deliver = std::move(deliver)]() mutable {
                    if (guard)
                        deliver();
                    finishHandBack();
                },
                Qt::QueuedConnection);
        };
        if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
            work();
            handBack([apply = std::move(apply)]() mutable { apply(); });
        } else {
            handBack([apply = std::move(apply), result = work()]() mutable { apply(std::move(result)); });
        }
    });
}

} // namespace detail

// Runs `work()` on a new thread, then `apply(result)` (or `apply()` for void work) on the GUI
// thread while `context` still exists.
template <typename Work, typename Apply> void run(const QObject *context, Work work, Apply apply)
{
    detail::run(detail::Runner::OwnThread, context, std::move(work), std::move(apply));
}

// As `run`, on a thread of the global pool: for short work that cannot block.
template <typename Work, typename Apply> void runPooled(const QObject *context, Work work, Apply apply)
{
    detail::run(detail::Runner::Pool, context, std::move(work), std::move(apply));
}

// Runs `work()` on a new thread with no result to hand back (a file sweep).
void detached(std::function<void()> work);

// Blocks until every job started so far has finished its work (not its apply step): before the
// process exits, and in tests.
void waitForAll();

// Jobs whose work has not finished.
int running();
// Jobs whose work has not finished or whose result has not been applied or dropped yet (tests wait
// for none before they look at what the results changed).
int pending();
// Jobs started since the process began.
quint64 started();

} // namespace BackgroundJob

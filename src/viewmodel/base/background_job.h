#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

// Work of a window that must not run on the GUI thread (a CLI check, a keychain read, a file
// sweep), on a thread of its own, never the global pool: a child process may block it for long.
//
// The worker holds the window only weakly: its result comes back as a queued call on the GUI
// thread, and is dropped when the window is gone by then. Work whose result may be overtaken
// carries a generation (or a TaskHandle) taken when it starts, and `apply` compares it with the
// window's state before it changes anything. The GUI thread never waits for a worker.
namespace BackgroundJob {

namespace detail {
void start(std::move_only_function<void()> body);
}

// Runs `work()` on a new thread, then `apply(result)` (or `apply()` for void work) on the GUI
// thread while `window` still exists.
template <typename Work, typename Apply> void run(const QObject *window, Work work, Apply apply)
{
    QPointer<const QObject> guard(window);
    detail::start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, apply = std::move(apply)]() mutable {
                    if (guard)
                        apply();
                },
                Qt::QueuedConnection);
        } else {
            auto result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                    if (guard)
                        apply(std::move(result));
                },
                Qt::QueuedConnection);
        }
    });
}

// Runs `work()` on a new thread with no result to hand back (a file sweep).
void detached(std::function<void()> work);

// Blocks until every job started so far has finished its work (not its apply step): before the
// process exits, and in tests.
void waitForAll();

// Jobs whose work has not finished.
int running();
// Jobs started since the process began.
quint64 started();

} // namespace BackgroundJob

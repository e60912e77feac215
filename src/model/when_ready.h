#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <optional>
#include <utility>

// Continuations on an object's thread that end with the object, and the only continuations the
// application uses. Qt 6.4's `QFuture::then` runs a continuation twice when the future finishes on
// another thread just as `then` attaches it (it runs it at once, puts it back, and the finishing
// thread runs it again with its promise already taken, a crash in `reportStarted`), and its context
// form asserts that the context still lives, while a view item, a sheet or a loader may well go
// while its read or request is under way. These hand the result over through a watcher the context
// owns: its events are ordered under the future's own lock, and a context that goes first takes the
// continuation with it.

namespace WhenReady::detail {

template <typename T, typename Finished> void watch(QObject *context, QFuture<T> future, Finished finished)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [watcher, finished = std::move(finished)]() mutable {
            watcher->deleteLater();
            finished(watcher->future());
        });
    watcher->setFuture(std::move(future));
}

} // namespace WhenReady::detail

// Hands `apply` what the future ended with on `context`'s thread: its result, or nothing when it
// ended without one (cancelled, or its promise dropped).
template <typename T, typename Apply> void whenReady(QObject *context, QFuture<T> future, Apply apply)
{
    WhenReady::detail::watch(context, std::move(future), [apply = std::move(apply)](const QFuture<T> &done) mutable {
        apply(done.isValid() && done.resultCount() > 0 ? std::optional<T>(done.result()) : std::optional<T>());
    });
}

// As `QFuture::then(context, next)`: `next` takes the result on `context`'s thread, and runs only
// for a future that has one.
template <typename T, typename Next> void thenWithin(QObject *context, QFuture<T> future, Next next)
{
    WhenReady::detail::watch(context, std::move(future), [next = std::move(next)](const QFuture<T> &done) mutable {
        if (done.isValid() && done.resultCount() > 0)
            next(done.result());
    });
}

// Calls `done` on `context`'s thread once the future has ended, however it ended.
template <typename T, typename Done> void whenFinished(QObject *context, QFuture<T> future, Done done)
{
    WhenReady::detail::watch(
        context, std::move(future), [done = std::move(done)](const QFuture<T> &) mutable { done(); });
}

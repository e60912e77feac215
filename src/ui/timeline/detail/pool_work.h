#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

// Short work of a view (a bounded file read, an icon look-up) on the global thread pool, its result
// handed back as a queued call on the GUI thread and dropped when `context` is gone by then. (Qt
// 6.4's QFuture::then(context, ...) asserts when the context dies while the work runs.)
namespace PoolWork {

template <typename Work, typename Apply> void run(QObject *context, Work work, Apply apply)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                if (guard)
                    apply(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace PoolWork

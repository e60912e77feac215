#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <thread>

// Waits until `condition` holds or `deadline` has passed and returns whether it held. On the
// application's thread it handles events meanwhile, so queued calls and bus replies arrive.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10))
{
    const QDeadlineTimer timer(deadline);
    const bool handlesEvents
        = QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!condition()) {
        if (timer.hasExpired())
            return condition();
        if (handlesEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // A test body runs outside the event loop, where objects deleted later would otherwise
            // stay until the test ends (QTest::qWait deletes them too).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

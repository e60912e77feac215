#pragma once

#include <QObject>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>

// The skills library's file work off the GUI thread (scans of the skill folders, writing a skill):
// each piece on a thread of its own. The result comes back to the context's thread as a queued
// call and is dropped when the context is gone by then; the GUI thread never waits for a worker.
namespace SkillTasks {

// Runs `work()` on a new thread, then `apply(result)` on the context's thread while it exists.
template <typename Work, typename Apply> void run(QObject *context, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work &>;
    auto result = std::make_shared<std::optional<Result>>();
    QThread *thread = QThread::create([result, work = std::move(work)]() mutable { result->emplace(work()); });
    QObject::connect(thread, &QThread::finished, context,
        [result, apply = std::move(apply)]() mutable { apply(std::move(**result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace SkillTasks

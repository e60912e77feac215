#pragma once

#include "platform/child_process.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

// Short single-purpose `claude` commands whose whole output is read at once: titles, model probes,
// the sign-in status and the logout. Each blocks its calling thread until the child has ended, so
// callers on the GUI thread start it through runOnOwnThread().
namespace ClaudeCLIService {

// Time limits of the one-shot commands; past its limit a child's process group is terminated and
// the command counts as failed. A title and a probe each make one short model request.
inline constexpr std::chrono::milliseconds threadTitleTimeLimit{ 90'000 };
inline constexpr std::chrono::milliseconds modelProbeTimeLimit{ 60'000 };
inline constexpr std::chrono::milliseconds authStatusTimeLimit{ 30'000 };
inline constexpr std::chrono::milliseconds logoutTimeLimit{ 30'000 };

struct OneShotCommand {
    QStringList arguments;
    // Absent, or not an existing folder: the home folder.
    std::optional<QString> workingDirectory{};
    QHash<QString, QString> environmentOverrides{};
    std::chrono::milliseconds timeLimit{ 60'000 };
    // Written to the child's standard input, which is then closed; absent: /dev/null. Text of a
    // conversation goes here, never into the arguments, which every local user can read (ps).
    std::optional<QByteArray> standardInput{};
};

struct OneShotOutput {
    // The lines of each pipe joined by line feeds, trimmed. Lines that are not valid UTF-8 are left out.
    QString standardOutput;
    QString standardError;
    // The exit code, or 128 plus the number of the signal that ended the child.
    qint32 exitStatus = 0;
    bool timedOut = false;

    bool operator==(const OneShotOutput &) const = default;

    // What the command printed on both pipes: standard error first, so that the last line is the
    // last line of standard output, where a command puts its answer. Trimmed.
    QString combined() const;
    bool succeeded() const { return exitStatus == 0 && !timedOut; }
};

// Runs `executable` with the command's arguments to its end: the command's standard input, the
// environment of childProcessEnvironment() with the overrides, registered in the table of running
// children under a fresh id for as long as it runs, and stopped at the time limit. The error is a
// launch failure.
std::expected<OneShotOutput, ChildProcessError> runOneShot(const QString &executable, const OneShotCommand &command);

// The lines of a command's output, split at every newline character (LF, CR, VT, FF, NEL, LS, PS),
// empty pieces dropped.
QStringList outputLines(const QString &output);

// The base login sentence, or the trimmed detail after it (two line feeds between them); a detail
// that already begins with the base sentence is returned trimmed as it is.
QString loginRequiredMessage(const QString &detail);

// The sentence every login prompt starts with.
QString loginRequiredSentence();

// Runs `work` on a thread of its own (never the shared pool, which long children would starve)
// and hands its result to the returned future; `thenWithin` (model/when_ready.h) brings it back
// to a thread with an event loop.
template <typename Work> auto runOnOwnThread(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    std::thread([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    }).detach();
    return future;
}

} // namespace ClaudeCLIService

#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

// One `git` or `gh` child: found on the application's PATH, given an argument list (never a shell
// line), run to its end in a session of its own, and killed with everything it started when it
// outlives its time limit. Blocks the calling thread; never call it on the GUI thread.
namespace GitProcess {

struct Request {
    QString program; // a bare name looked up on the application's PATH
    QStringList arguments;
    QString workingDirectory; // empty: the application's own
    std::optional<QByteArray> standardInput; // written whole, then closed; absent: /dev/null
    // Variables set on top of the child environment (a temporary index file, say).
    QProcessEnvironment extraEnvironment;
    std::chrono::milliseconds timeLimit{ 120000 };
};

struct Result {
    qint32 exitStatus = 0; // the exit code; 128 + the signal for a child ended by a signal
    QByteArray standardOutput;
    QByteArray standardError;
    bool timedOut = false;
};

enum class StartError { NotFound, CannotStart };

// The environment every child gets: the application's own, with messages in the C locale (the
// callers recognise a few of git's texts), no optional index locks (a read never blocks the
// user's own git), no credential prompt that nobody could answer, and paths taken literally
// (a file named "*.txt" never stands for every text file).
QProcessEnvironment childEnvironment();

std::expected<Result, StartError> run(const Request &request);

} // namespace GitProcess

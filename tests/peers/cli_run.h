#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

// One run of a CLI to completion: program, arguments, working folder and environment are given
// whole; nothing is inherited from the test process.
struct CliRun {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QProcessEnvironment environment;
    // Written to the CLI's stdin, which is then closed; stdin is empty when this is empty.
    QByteArray standardInput;
    std::chrono::milliseconds timeout{ 90'000 };
};

struct CliRunResult {
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    QList<QByteArray> stdoutLines; // without their line ends
    QByteArray standardError;
    // The transcript files (*.jsonl under CLAUDE_CONFIG_DIR/projects and CODEX_HOME/sessions) that
    // the run made or changed, sorted.
    QStringList transcripts;

    // The stdout lines that are JSON objects, in order.
    QList<QJsonObject> jsonLines() const;
    // Exit, timeout and the end of stderr in one line, for failure messages.
    QString describe() const;
};

namespace CliRunner {

// Starts the CLI in a process group of its own and waits for it to end. On timeout the whole
// group is killed and the result says so.
CliRunResult run(const CliRun &run);

// The folders below which the CLIs write their transcripts, as `environment` names them:
// CLAUDE_CONFIG_DIR (or HOME/.claude) plus /projects, CODEX_HOME (or HOME/.codex) plus /sessions.
QStringList transcriptFolders(const QProcessEnvironment &environment);

// The lines of a JSONL file that are JSON objects, in order.
QList<QJsonObject> readJsonLines(const QString &path);

} // namespace CliRunner

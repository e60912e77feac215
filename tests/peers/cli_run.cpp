#include "cli_run.h"

#include "json/json_access.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &) const = default;
};

QHash<QString, FileStamp> transcriptStamps(const QStringList &folders)
{
    QHash<QString, FileStamp> stamps;
    for (const QString &folder : folders) {
        QDirIterator it(folder, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            stamps.insert(info.absoluteFilePath(), { info.size(), info.lastModified() });
        }
    }
    return stamps;
}

} // namespace

QList<QJsonObject> CliRunResult::jsonLines() const
{
    QList<QJsonObject> out;
    for (const QByteArray &line : stdoutLines) {
        if (const auto object = JsonAccess::parseObject(line))
            out.append(*object);
    }
    return out;
}

QString CliRunResult::describe() const
{
    QString text = timedOut ? u"timed out"_s : crashed ? u"crashed"_s : u"exit code %1"_s.arg(exitCode);
    const QString err = QString::fromUtf8(standardError).trimmed();
    if (!err.isEmpty())
        text += u", stderr: "_s + err.right(600);
    return text;
}

namespace CliRunner {

QStringList transcriptFolders(const QProcessEnvironment &environment)
{
    const QString home = environment.value(u"HOME"_s);
    const auto folder = [&](const QString &variable, const QString &fallback) {
        const QString value = environment.value(variable).trimmed();
        return value.isEmpty() ? home + fallback : value;
    };
    return { folder(u"CLAUDE_CONFIG_DIR"_s, u"/.claude"_s) + u"/projects"_s,
        folder(u"CODEX_HOME"_s, u"/.codex"_s) + u"/sessions"_s };
}

QList<QJsonObject> readJsonLines(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (const auto object = JsonAccess::parseObject(line))
            out.append(*object);
    }
    return out;
}

CliRunResult run(const CliRun &run)
{
    const QStringList folders = transcriptFolders(run.environment);
    const QHash<QString, FileStamp> before = transcriptStamps(folders);

    QProcess process;
    process.setProgram(run.program);
    process.setArguments(run.arguments);
    process.setWorkingDirectory(run.workingFolder);
    process.setProcessEnvironment(run.environment);
    // A group of its own, so a timeout also ends what the CLI started (shells, helpers).
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (run.standardInput.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());

    CliRunResult result;
    process.start();
    if (!process.waitForStarted(30'000)) {
        result.crashed = true;
        result.standardError = process.errorString().toUtf8();
        return result;
    }
    if (!run.standardInput.isEmpty()) {
        process.write(run.standardInput);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(static_cast<int>(run.timeout.count()))) {
        result.timedOut = true;
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished(10'000);
    }
    result.crashed = !result.timedOut && process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();

    QByteArray out = process.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    if (!out.isEmpty()) {
        for (QByteArray &line : out.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            result.stdoutLines.append(line);
        }
    }
    result.standardError = process.readAllStandardError();

    const QHash<QString, FileStamp> after = transcriptStamps(folders);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            result.transcripts.append(it.key());
    }
    result.transcripts.sort();
    return result;
}

} // namespace CliRunner

#include "agents/claude/claude_one_shot.h"

#include "agents/claude/detail/claude_logging.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "model/plain_text.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

namespace {

// The lines of one pipe, appended from its reader thread.
class LineCollector
{
public:
    auto handler()
    {
        return [this](QByteArrayView line) {
            const QMutexLocker locker(&m_lock);
            m_lines.append(QString::fromUtf8(line));
        };
    }
    QString text() const
    {
        const QMutexLocker locker(&m_lock);
        return m_lines.join(u'\n').trimmed();
    }

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};

} // namespace

QString OneShotOutput::combined() const
{
    if (standardError.isEmpty())
        return standardOutput;
    if (standardOutput.isEmpty())
        return standardError;
    return standardError + u'\n' + standardOutput;
}

std::expected<OneShotOutput, ChildProcessError> runOneShot(const QString &executable, const OneShotCommand &command)
{
    QString workingDirectory = command.workingDirectory.value_or(QString());
    if (workingDirectory.isEmpty() || !QFileInfo(workingDirectory).isDir())
        workingDirectory = QDir::homePath();

    LineCollector standardOutput;
    LineCollector standardError;
    const auto exit = runClaudeProcess(executable, command.arguments, workingDirectory, command.environmentOverrides,
        QUuid::createUuid(), standardOutput.handler(), standardError.handler(),
        { .standardInput = command.standardInput, .timeLimit = command.timeLimit });
    if (!exit) {
        qCWarning(lcClaudeCLI) << "cannot run" << executable << command.arguments.value(0) << userMessage(exit.error());
        return std::unexpected(exit.error());
    }
    if (exit->timedOut)
        qCWarning(lcClaudeCLI) << "one-shot" << command.arguments.value(0) << "ran past its time limit of"
                               << command.timeLimit.count() << "ms";
    return OneShotOutput{ .standardOutput = standardOutput.text(),
        .standardError = standardError.text(),
        .exitStatus = exit->endedBySignal ? 128 + exit->status : exit->status,
        .timedOut = exit->timedOut };
}

QStringList outputLines(const QString &output)
{
    QStringList lines;
    for (const QStringView line : PlainText::splitLines(output, PlainText::CrLf::TwoBreaks)) {
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

QString loginRequiredSentence()
{
    return u"Claude CLI login is required. Click \"Open Claude Code Login\" and complete `claude auth login`."_s;
}

QString loginRequiredMessage(const QString &detail)
{
    const QString base = loginRequiredSentence();
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty())
        return base;
    if (trimmed.startsWith(base))
        return trimmed;
    return base + u"\n\n"_s + trimmed;
}

} // namespace ClaudeCLIService

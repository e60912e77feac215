#include "agents/codex/codex_thread_title.h"

#include "agents/claude/claude_one_shot.h"
#include "agents/claude/claude_thread_title.h"
#include "agents/codex/detail/codex_logging.h"
#include "model/uuid_text.h"
#include "platform/child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

std::optional<QString> generateThreadTitle(const QString &message, const QString &model,
    const std::optional<QString> &projectPath, const LocationContext &context)
{
    const std::optional<QString> prompt = ClaudeCLIService::threadTitlePrompt(message);
    if (!prompt)
        return std::nullopt;
    const std::optional<QString> executable = resolveBinaryPath(context);
    if (!executable)
        return std::nullopt;

    const QString answerFile
        = QDir(QDir::tempPath()).filePath(u"corvane-thread-title-"_s + UuidText::random() + u".txt"_s);
    QString workingDirectory;
    if (projectPath && !projectPath->isEmpty() && QFileInfo::exists(*projectPath))
        workingDirectory = *projectPath;
    const QStringList arguments{ u"exec"_s, u"--ephemeral"_s, u"--ignore-user-config"_s, u"--ignore-rules"_s,
        u"--skip-git-repo-check"_s, u"--sandbox"_s, u"read-only"_s, u"--model"_s, model, u"--output-last-message"_s,
        answerFile, u"-"_s };
    // What the command prints is not the answer: only its end matters.
    const auto ignore = [](QByteArrayView) {};
    ChildProcess child({ .program = *executable,
                           .arguments = arguments,
                           .environment = childEnvironment(*executable, {}, context),
                           .workingDirectory = workingDirectory,
                           // The prompt holds the user's message: never on the command line.
                           .standardInput = prompt->toUtf8(),
                           .timeLimit = ClaudeCLIService::threadTitleTimeLimit },
        ignore, ignore);
    const auto removeAnswer = qScopeGuard([&] { QFile::remove(answerFile); });
    if (const auto started = child.start(); !started) {
        qCWarning(lcCodexCLI) << "cannot run codex exec for a title:" << userMessage(started.error());
        return std::nullopt;
    }
    const ChildExit exit = child.waitForFinished();
    if (exit.timedOut || exit.endedBySignal || exit.status != 0) {
        qCInfo(lcCodexCLI) << "no title: codex exec ended with" << exit.status << (exit.timedOut ? "(time limit)" : "");
        return std::nullopt;
    }
    QFile answer(answerFile);
    if (!answer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ClaudeCLIService::sanitizeGeneratedTitle(QString::fromUtf8(answer.readAll()));
}

std::optional<QString> generateThreadTitle(
    const QString &message, const QString &model, const std::optional<QString> &projectPath)
{
    return generateThreadTitle(message, model, projectPath, LocationContext::current());
}

} // namespace CodexCLIService

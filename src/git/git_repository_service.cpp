#include "git/git_repository_service.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace GitRepositoryService {

namespace {

// A git query that has not answered in this time is stuck (a lock, a credential prompt).
constexpr int commandTimeLimitMsecs = 120000;

QString decodedOutput(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

ErrorType commandFailed(const QString &output)
{
    return { ErrorType::Kind::CommandFailed, output };
}

} // namespace

QString userMessage(const ErrorType &error)
{
    switch (error.kind) {
    case ErrorType::Kind::GitNotInstalled:
        return u"Git is not installed or unavailable in PATH."_s;
    case ErrorType::Kind::NotRepository:
        return u"Current path is not inside a Git repository."_s;
    case ErrorType::Kind::CommandFailed:
        break;
    }
    const QString trimmed = error.output.trimmed();
    return trimmed.isEmpty() ? u"Git command failed."_s : trimmed;
}

std::expected<CommandResult, ErrorType> runGit(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(u"git"_s);
    process.setArguments(arguments);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return std::unexpected(ErrorType{ ErrorType::Kind::GitNotInstalled, {} });
    if (!process.waitForFinished(commandTimeLimitMsecs)) {
        process.kill();
        process.waitForFinished();
        return std::unexpected(commandFailed(u"git %1 did not finish in time."_s.arg(arguments.value(2))));
    }
    const qint32 status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + 9;
    return CommandResult{ status, decodedOutput(process.readAll()) };
}

std::expected<QString, ErrorType> repositoryRoot(const QString &path)
{
    const auto result = runGit({ u"-C"_s, path, u"rev-parse"_s, u"--show-toplevel"_s });
    if (!result)
        return std::unexpected(result.error());
    if (result->exitStatus == 0) {
        const QString root = result->output.trimmed();
        if (root.isEmpty())
            return std::unexpected(ErrorType{ ErrorType::Kind::NotRepository, {} });
        return root;
    }
    if (result->output.toLower().contains("not a git repository"_L1))
        return std::unexpected(ErrorType{ ErrorType::Kind::NotRepository, {} });
    return std::unexpected(commandFailed(result->output));
}

QStringList outputLines(const QString &text)
{
    static const QRegularExpression lineBreaks(u"[\\n\\x0B\\x0C\\r\\x{85}\\x{2028}\\x{2029}]"_s);
    QStringList lines;
    for (const QString &piece : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

QHash<QString, std::pair<qint64, qint64>> parseNumstat(const QString &text)
{
    const auto count = [](const QString &field) {
        bool ok = false;
        const qint64 value = field.toLongLong(&ok);
        return ok ? value : 0;
    };
    QHash<QString, std::pair<qint64, qint64>> counts;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields = line.split(u'\t');
        if (fields.size() < 3)
            continue;
        const qint64 additions = count(fields.takeFirst());
        const qint64 deletions = count(fields.takeFirst());
        const QString path = fields.join(u'\t').trimmed();
        if (!path.isEmpty())
            counts.insert(path, { additions, deletions });
    }
    return counts;
}

std::expected<std::optional<QString>, ErrorType> captureWorkingTreeRef(const QString &projectPath)
{
    const auto root = repositoryRoot(projectPath);
    if (!root)
        return std::unexpected(root.error());
    const auto stash = runGit({ u"-C"_s, *root, u"stash"_s, u"create"_s });
    if (!stash)
        return std::unexpected(stash.error());
    if (stash->exitStatus != 0)
        return std::unexpected(commandFailed(stash->output));
    if (const QString ref = stash->output.trimmed(); !ref.isEmpty())
        return ref;
    const auto head = runGit({ u"-C"_s, *root, u"rev-parse"_s, u"HEAD"_s });
    if (head && head->exitStatus == 0) {
        if (const QString ref = head->output.trimmed(); !ref.isEmpty())
            return ref;
    }
    return std::nullopt;
}

std::expected<QList<GitDiffFile>, ErrorType> diffFilesBetweenRefs(
    const QString &projectPath, const QString &firstRef, const QString &secondRef)
{
    const auto root = repositoryRoot(projectPath);
    if (!root)
        return std::unexpected(root.error());
    const QString first = firstRef.trimmed();
    const QString second = secondRef.trimmed();
    if (first.isEmpty() || second.isEmpty())
        return QList<GitDiffFile>();
    const auto names = runGit({ u"-C"_s, *root, u"diff"_s, u"--name-only"_s, first, second });
    if (!names)
        return std::unexpected(names.error());
    if (names->exitStatus != 0)
        return std::unexpected(commandFailed(names->output));
    const auto numstat = runGit({ u"-C"_s, *root, u"diff"_s, u"--numstat"_s, first, second });
    if (!numstat)
        return std::unexpected(numstat.error());
    if (numstat->exitStatus != 0)
        return std::unexpected(commandFailed(numstat->output));
    const auto counts = parseNumstat(numstat->output);
    QList<GitDiffFile> files;
    for (const QString &name : outputLines(names->output)) {
        const auto found = counts.value(name, { 0, 0 });
        files.append({ name, std::max<qint64>(0, found.first), std::max<qint64>(0, found.second) });
    }
    return files;
}

} // namespace GitRepositoryService

#include "git/git_repository_service.h"

#include "git/detail/git_commands.h"
#include "git/detail/git_process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace GitRepositoryService {

namespace detail {

ErrorType commandFailed(const QString &message)
{
    return { ErrorType::Kind::CommandFailed, message };
}

namespace {

std::expected<CommandResult, ErrorType> runProcess(const GitProcess::Request &request)
{
    const auto result = GitProcess::run(request);
    if (!result) {
        if (request.program == "git"_L1)
            return std::unexpected(ErrorType{ ErrorType::Kind::GitNotInstalled, {} });
        // Another program missing from the PATH ends like a shell's lookup would, with status 127,
        // which the callers treat as any failure of that program.
        if (result.error() == GitProcess::StartError::NotFound)
            return CommandResult{ 127, {}, u"%1: command not found"_s.arg(request.program) };
        return std::unexpected(commandFailed(u"Failed to run %1."_s.arg(request.program)));
    }
    if (result->timedOut) {
        // The subcommand follows "-C <root>" when there is one.
        const qsizetype subcommand = request.arguments.value(0) == "-C"_L1 ? 2 : 0;
        return std::unexpected(commandFailed(u"%1 %2 did not finish within %3 seconds."_s.arg(
            request.program, request.arguments.value(subcommand), QString::number(request.timeLimit.count() / 1000))));
    }
    return CommandResult{ result->exitStatus, QString::fromUtf8(result->standardOutput),
        QString::fromUtf8(result->standardError) };
}

} // namespace

std::expected<CommandResult, ErrorType> gitIn(const QString &root, const GitCall &call)
{
    GitProcess::Request request{ u"git"_s, QStringList{ u"-C"_s, root } + call.arguments, {},
        call.standardInput ? std::optional(call.standardInput->toUtf8()) : std::nullopt, call.extraEnvironment,
        call.timeLimit };
    return runProcess(request);
}

std::expected<CommandResult, ErrorType> gitChecked(const QString &root, const GitCall &call)
{
    auto result = gitIn(root, call);
    if (result && result->exitStatus != 0)
        return std::unexpected(commandFailed(result->message()));
    return result;
}

QStringList nulSeparated(const QString &output)
{
    QStringList records = output.split(QChar(0));
    if (!records.isEmpty() && records.last().isEmpty())
        records.removeLast();
    return records;
}

bool looksLikeOption(const QString &argument)
{
    return argument.startsWith(u'-');
}

QStringList patchDiffOptions()
{
    return { u"--no-color"_s, u"--no-ext-diff"_s, u"--no-textconv"_s, u"--src-prefix=a/"_s, u"--dst-prefix=b/"_s,
        u"--unified=3"_s };
}

} // namespace detail

using detail::commandFailed;
using detail::gitChecked;
using detail::gitIn;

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

QString unavailableReason(const ErrorType &error)
{
    if (error.kind == ErrorType::Kind::NotRepository)
        return u"Current folder is not a Git repository."_s;
    return userMessage(error);
}

QString CommandResult::message() const
{
    QStringList parts;
    for (const QString &part : { output.trimmed(), errorOutput.trimmed() }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u'\n');
}

std::expected<CommandResult, ErrorType> runCommand(const QString &program, const QStringList &arguments,
    const QString &workingFolder, const std::optional<QString> &standardInput)
{
    return detail::runProcess(
        { program, arguments, workingFolder, standardInput ? std::optional(standardInput->toUtf8()) : std::nullopt, {},
            program == "git"_L1 ? detail::localTimeLimit : detail::remoteTimeLimit });
}

std::expected<CommandResult, ErrorType> runGit(const QStringList &arguments)
{
    return runCommand(u"git"_s, arguments);
}

std::expected<QString, ErrorType> repositoryRoot(const QString &path)
{
    const auto result = gitIn(path, { { u"rev-parse"_s, u"--show-toplevel"_s } });
    if (!result)
        return std::unexpected(result.error());
    if (result->exitStatus == 0) {
        const QString root = result->output.trimmed();
        if (root.isEmpty())
            return std::unexpected(ErrorType{ ErrorType::Kind::NotRepository, {} });
        return root;
    }
    if (result->message().toLower().contains("not a git repository"_L1))
        return std::unexpected(ErrorType{ ErrorType::Kind::NotRepository, {} });
    return std::unexpected(commandFailed(result->message()));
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

QList<GitDiffFile> parseNumstat(const QString &text)
{
    const auto count = [](QStringView field) {
        bool ok = false;
        const qint64 value = field.toLongLong(&ok);
        return ok ? std::max<qint64>(value, 0) : 0;
    };
    QList<GitDiffFile> files;
    const QStringList records = detail::nulSeparated(text);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString &record = records.at(i);
        // "additions<TAB>deletions<TAB>path": the path is taken whole, tabs and all. A rename has no
        // path there: its old and its new path follow as records of their own.
        const qsizetype firstTab = record.indexOf(u'\t');
        const qsizetype secondTab = firstTab < 0 ? -1 : record.indexOf(u'\t', firstTab + 1);
        if (secondTab < 0)
            continue;
        QString path = record.mid(secondTab + 1);
        std::optional<QString> originalPath;
        if (path.isEmpty() && i + 2 < records.size() && !records.at(i + 1).isEmpty()) {
            originalPath = records.at(i + 1);
            path = records.at(i + 2);
            i += 2;
        }
        if (path.isEmpty())
            continue;
        const QStringView additions = QStringView(record).first(firstTab);
        const QStringView deletions = QStringView(record).sliced(firstTab + 1, secondTab - firstTab - 1);
        GitDiffFile file{ path, count(additions), count(deletions), additions == u"-" && deletions == u"-" };
        file.originalPath = std::move(originalPath);
        files.append(std::move(file));
    }
    return files;
}

std::expected<std::optional<QString>, ErrorType> captureWorkingTreeRef(const QString &projectPath)
{
    const auto root = repositoryRoot(projectPath);
    if (!root)
        return std::unexpected(root.error());

    // A copy of the user's index keeps the files' stat data, so only files changed since the last
    // `git add` or status are read again.
    const auto indexPath = gitChecked(*root, { { u"rev-parse"_s, u"--git-path"_s, u"index"_s } });
    if (!indexPath)
        return std::unexpected(indexPath.error());
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::unexpected(commandFailed(u"Cannot create a temporary folder: %1"_s.arg(scratch.errorString())));
    const QString temporaryIndex = scratch.filePath(u"index"_s);
    const QString userIndex = QDir(*root).absoluteFilePath(indexPath->output.trimmed());
    if (QFile::exists(userIndex)) {
        // The copy keeps the index's modification time: git compares it with each entry's to
        // find the entries written in the same clock tick as the index ("racily clean"), whose
        // content it must read again. A copy stamped now would let a same-size change made in
        // that tick pass for unchanged. (Truncated to milliseconds, the time only errs earlier,
        // which makes more entries read again, never fewer.)
        const QDateTime indexModified = QFileInfo(userIndex).lastModified();
        QFile copy(temporaryIndex);
        if (!QFile::copy(userIndex, temporaryIndex) || !copy.open(QIODevice::ReadWrite)
            || !copy.setFileTime(indexModified, QFileDevice::FileModificationTime))
            return std::unexpected(commandFailed(u"Cannot copy the index of %1."_s.arg(*root)));
    }

    QProcessEnvironment inTemporaryIndex;
    inTemporaryIndex.insert(u"GIT_INDEX_FILE"_s, temporaryIndex);
    // Tracked files as they are, then the untracked ones up to the size limit.
    if (const auto added = gitChecked(*root, { { u"add"_s, u"-u"_s }, std::nullopt, inTemporaryIndex }); !added)
        return std::unexpected(added.error());
    const auto untracked = gitChecked(
        *root, { { u"ls-files"_s, u"--others"_s, u"--exclude-standard"_s, u"-z"_s }, std::nullopt, inTemporaryIndex });
    if (!untracked)
        return std::unexpected(untracked.error());
    QString kept;
    const QDir rootFolder(*root);
    for (const QString &path : detail::nulSeparated(untracked->output)) {
        const QFileInfo info(rootFolder.filePath(path));
        if (path.isEmpty() || (!info.isSymLink() && info.size() > untrackedRefSizeLimit))
            continue;
        kept += path;
        kept += QChar(0);
    }
    if (!kept.isEmpty()) {
        if (const auto added = gitChecked(
                *root, { { u"add"_s, u"--pathspec-from-file=-"_s, u"--pathspec-file-nul"_s }, kept, inTemporaryIndex });
            !added)
            return std::unexpected(added.error());
    }
    const auto tree = gitChecked(*root, { { u"write-tree"_s }, std::nullopt, inTemporaryIndex });
    if (!tree)
        return std::unexpected(tree.error());
    const QString treeHash = tree->output.trimmed();

    std::optional<QString> head;
    if (const auto heads = gitIn(*root, { { u"rev-parse"_s, u"HEAD"_s, u"HEAD^{tree}"_s } });
        heads && heads->exitStatus == 0) {
        const QStringList lines = outputLines(heads->output);
        if (lines.size() == 2 && lines[1] == treeHash)
            return lines[0];
        if (!lines.isEmpty())
            head = lines[0];
    }
    static const QString emptyTree = u"4b825dc642cb6eb9a060e54bf8d69288fbee4904"_s;
    if (!head && treeHash == emptyTree)
        return std::nullopt;

    // The commit only names a tree for this application; it joins no branch and no reflog.
    QProcessEnvironment identity;
    for (const char *role : { "AUTHOR", "COMMITTER" }) {
        identity.insert(u"GIT_%1_NAME"_s.arg(QLatin1StringView(role)), u"Corvane"_s);
        identity.insert(u"GIT_%1_EMAIL"_s.arg(QLatin1StringView(role)), u"corvane@localhost"_s);
    }
    // Unsigned, whatever commit.gpgSign says: a signing prompt has nobody to answer it.
    QStringList arguments{ u"commit-tree"_s, u"--no-gpg-sign"_s, u"-m"_s, u"Working tree"_s };
    if (head)
        arguments << u"-p"_s << *head;
    arguments << treeHash;
    const auto commit = gitChecked(*root, { arguments, std::nullopt, identity });
    if (!commit)
        return std::unexpected(commit.error());
    return commit->output.trimmed();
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
    const auto numstat = gitChecked(*root,
        { { u"diff"_s, u"--numstat"_s, u"-z"_s, u"--no-renames"_s, u"--end-of-options"_s, first, second, u"--"_s } });
    if (!numstat)
        return std::unexpected(numstat.error());
    return parseNumstat(numstat->output);
}

} // namespace GitRepositoryService

#include "runs/permission_edit_previews.h"

#include "model/diff/unified_diff.h"
#include "model/line_changes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PermissionEditPreviews {

namespace {

using Kind = PermissionEditPreviewChangeKind;

// Lines are split at every line feed, so a text with CR LF line ends has one line per line, each
// ending in its carriage return.
QStringList splitLines(const QString &text)
{
    return text.split(u'\n');
}

std::optional<std::pair<Kind, QString>> sectionHeader(const QString &line)
{
    static const std::array<std::pair<QLatin1StringView, Kind>, 3> headers{ {
        { "*** Update File: "_L1, Kind::Edited },
        { "*** Add File: "_L1, Kind::Added },
        { "*** Delete File: "_L1, Kind::Deleted },
    } };
    for (const auto &[prefix, kind] : headers) {
        if (!line.startsWith(prefix))
            continue;
        const QString path = line.mid(prefix.size()).trimmed();
        if (path.isEmpty())
            return std::nullopt;
        return std::pair(kind, path);
    }
    return std::nullopt;
}

// In an apply_patch body every line that begins with "+" adds a line and every line that begins
// with "-" removes one; "+++" and "---" are file headers only in git's format, not in this one.
bool isAddedLine(const QString &line)
{
    return line.startsWith(u'+');
}

bool isRemovedLine(const QString &line)
{
    return line.startsWith(u'-');
}

GitDiffLine rowWithoutNumbers(QString id, GitDiffLine::Kind kind, QString text = {})
{
    return GitDiffLine{ std::move(id), kind, std::nullopt, std::nullopt, std::move(text), std::nullopt };
}

} // namespace

std::optional<PermissionEditPreview> parseApplyPatch(const QString &patchText)
{
    QList<PermissionPatchAccumulator> sections;
    std::optional<PermissionPatchAccumulator> current;
    const auto finishCurrent = [&] {
        if (current)
            sections.append(std::move(*current));
        current.reset();
    };

    for (const QString &line : splitLines(patchText)) {
        if (const auto header = sectionHeader(line)) {
            finishCurrent();
            current = PermissionPatchAccumulator{ header->second, header->second, header->first, 0, 0, {} };
            continue;
        }
        if (!current)
            continue;
        if (line.startsWith("*** Move to: "_L1)) {
            const QString destination = line.mid(13).trimmed();
            if (!destination.isEmpty()) {
                current->path = destination;
                current->kind = Kind::Renamed;
                continue;
            }
        }
        if (line == "*** Begin Patch"_L1 || line == "*** End Patch"_L1 || line == "*** End of File"_L1)
            continue;
        if (isAddedLine(line)) {
            ++current->additions;
            current->bodyLines.append(line);
        } else if (isRemovedLine(line)) {
            ++current->deletions;
            current->bodyLines.append(line);
        } else if (line.startsWith(u' ') || line.startsWith("@@"_L1)) {
            current->bodyLines.append(line);
        }
    }
    finishCurrent();

    PermissionEditPreview preview;
    for (const PermissionPatchAccumulator &section : std::as_const(sections)) {
        if (auto file = permissionEditPreviewFile(section))
            preview.files.append(std::move(*file));
    }
    if (preview.files.isEmpty())
        return std::nullopt;
    preview.summary.files = preview.files.size();
    for (const PermissionEditPreviewFile &file : std::as_const(preview.files)) {
        preview.summary.additions += file.additions;
        preview.summary.deletions += file.deletions;
    }
    return preview;
}

std::optional<PermissionEditPreviewFile> permissionEditPreviewFile(const PermissionPatchAccumulator &section)
{
    const QString path = section.path.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const QString originalPath = section.originalPath.trimmed();
    const bool isRename = section.kind == Kind::Renamed && !originalPath.isEmpty() && originalPath != path;

    QList<GitDiffLine> rows;
    if (const auto diffText = unifiedDiffText(section)) {
        rows = UnifiedDiff::parseUnifiedDiffLines(*diffText, previewRowLimit).rows;
        if (rows.isEmpty())
            rows = fallbackDiffLines(section.bodyLines, previewRowLimit);
    }

    PermissionEditPreviewFile file;
    file.id = isRename ? originalPath + u"->"_s + path : path;
    file.path = path;
    if (isRename)
        file.originalPath = originalPath;
    file.kind = isRename ? Kind::Renamed : section.kind;
    file.additions = std::max<qint64>(section.additions, 0);
    file.deletions = std::max<qint64>(section.deletions, 0);
    file.diffLines = std::move(rows);
    return file;
}

std::optional<QString> unifiedDiffText(const PermissionPatchAccumulator &section)
{
    const QString path = section.path.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const QString trimmedOriginal = section.originalPath.trimmed();
    const QString oldPath = trimmedOriginal.isEmpty() ? path : trimmedOriginal;
    const qint64 additions = std::max<qint64>(section.additions, 1);
    const qint64 deletions = std::max<qint64>(section.deletions, 1);
    const bool hasHunkHeader = std::any_of(section.bodyLines.cbegin(), section.bodyLines.cend(),
        [](const QString &line) { return line.startsWith("@@"_L1); });

    QStringList lines;
    switch (section.kind) {
    case Kind::Added:
        if (section.bodyLines.isEmpty())
            return std::nullopt;
        lines << u"diff --git a/%1 b/%1"_s.arg(path) << u"--- /dev/null"_s << u"+++ b/%1"_s.arg(path)
              << u"@@ -0,0 +1,%1 @@"_s.arg(additions);
        break;
    case Kind::Deleted:
        lines << u"diff --git a/%1 b/%1"_s.arg(path) << u"--- a/%1"_s.arg(path) << u"+++ /dev/null"_s;
        if (!hasHunkHeader)
            lines << u"@@ -1,%1 +0,0 @@"_s.arg(deletions);
        break;
    case Kind::Edited:
    case Kind::Renamed:
        lines << u"diff --git a/%1 b/%2"_s.arg(oldPath, path);
        if (section.kind == Kind::Renamed && oldPath != path)
            lines << u"rename from %1"_s.arg(oldPath) << u"rename to %1"_s.arg(path);
        lines << u"--- a/%1"_s.arg(oldPath) << u"+++ b/%1"_s.arg(path);
        if (!hasHunkHeader)
            lines << u"@@ -1,%1 +1,%2 @@"_s.arg(deletions).arg(additions);
        break;
    }
    lines.append(section.bodyLines);
    return lines.join(u'\n');
}

QList<GitDiffLine> fallbackDiffLines(const QStringList &bodyLines, qsizetype rowLimit)
{
    QList<GitDiffLine> rows;
    for (const QString &line : bodyLines) {
        if (rows.size() >= rowLimit)
            break;
        std::optional<GitDiffLine::Kind> kind;
        if (isAddedLine(line))
            kind = GitDiffLine::Kind::addition();
        else if (isRemovedLine(line))
            kind = GitDiffLine::Kind::deletion();
        else if (line.startsWith(u' '))
            kind = GitDiffLine::Kind::context();
        if (kind)
            rows.append(rowWithoutNumbers(u"fallback-"_s + QString::number(rows.size()), *kind, line.mid(1)));
    }
    const qsizetype made = rows.size();
    if (made < bodyLines.size()) {
        rows.append(rowWithoutNumbers(
            u"fallback-truncated-"_s + QString::number(made), GitDiffLine::Kind::truncated(bodyLines.size() - made)));
    }
    return rows;
}

QString structuredEditSignature(const PermissionStructuredEditCandidate &candidate)
{
    return QStringList{
        candidate.resolvedPath.toLower(),
        candidate.oldText.value_or(QString()),
        candidate.replacementText.value_or(QString()),
        candidate.contentText.value_or(QString()),
        candidate.insertLine ? QString::number(*candidate.insertLine) : QString(),
        candidate.shouldAppend ? u"append"_s : u"no-append"_s,
        candidate.isDelete ? u"delete"_s : u"no-delete"_s,
    }
        .join(QChar(0x1F));
}

std::optional<QString> proposedFileText(const PermissionStructuredEditCandidate &candidate, const QString &currentText)
{
    if (candidate.isDelete)
        return QString();
    const std::optional<QString> &replacementFirst
        = candidate.replacementText ? candidate.replacementText : candidate.contentText;
    const std::optional<QString> &contentFirst
        = candidate.contentText ? candidate.contentText : candidate.replacementText;

    if (candidate.oldText && replacementFirst) {
        if (candidate.oldText->isEmpty())
            return *replacementFirst;
        const qsizetype at = currentText.indexOf(*candidate.oldText);
        if (at < 0)
            return std::nullopt;
        return QString(currentText).replace(at, candidate.oldText->size(), *replacementFirst);
    }
    if (candidate.insertLine && contentFirst)
        return insertingLines(*contentFirst, currentText, *candidate.insertLine);
    if (candidate.shouldAppend && contentFirst) {
        if (currentText.isEmpty())
            return *contentFirst;
        return currentText + (currentText.endsWith(u'\n') ? QString() : u"\n"_s) + *contentFirst;
    }
    if (candidate.replacementText)
        return *candidate.replacementText;
    if (candidate.contentText) {
        const QString &tool = candidate.requestedToolName;
        if ((tool.contains("replace"_L1) && !currentText.isEmpty()) || tool.contains("write"_L1)
            || tool.contains("edit"_L1) || tool.contains("create"_L1))
            return *candidate.contentText;
    }
    return std::nullopt;
}

QString insertingLines(const QString &text, const QString &base, qint64 line)
{
    QStringList lines = splitLines(base);
    const qsizetype index = line < 2 ? 0 : qsizetype(std::min<qint64>(line - 1, lines.size()));
    const QStringList inserted = splitLines(text);
    for (qsizetype offset = 0; offset < inserted.size(); ++offset)
        lines.insert(index + offset, inserted[offset]);
    return lines.join(u'\n');
}

QList<GitDiffLine> permissionInlineDiffLines(const QString &currentText, const QString &proposedText)
{
    if (currentText == proposedText)
        return {};
    // Lines as git counts them, as every count of an edit does: a new file's preview shows only added
    // lines, not a removed empty one, and a final line feed starts no empty line.
    const auto linesOf = [](const QString &text) { return LineChanges::textLines(text); };
    const QList<InlineDiffRow> rows = LineDiff::lineDiffRows(linesOf(currentText), linesOf(proposedText));
    if (rows.isEmpty())
        return {};
    return permissionInlineRows(LineDiff::foldUnchangedRows(rows, previewContextLines), previewRowLimit);
}

QList<GitDiffLine> permissionInlineRows(const QList<InlineDiffRow> &rows, qsizetype rowLimit)
{
    if (rows.isEmpty() || rowLimit < 1)
        return {};
    const qsizetype shown = std::min(rowLimit, rows.size());
    QList<GitDiffLine> lines;
    lines.reserve(shown + 1);
    for (qsizetype index = 0; index < shown; ++index) {
        const InlineDiffRow &row = rows[index];
        lines.append(GitDiffLine{ u"permission-inline-"_s + QString::number(index), row.kind, row.oldLineNumber,
            row.newLineNumber, row.text, std::nullopt });
    }
    if (rows.size() > rowLimit) {
        lines.append(rowWithoutNumbers(u"permission-inline-truncated-"_s + QString::number(rowLimit),
            GitDiffLine::Kind::truncated(rows.size() - rowLimit)));
    }
    return lines;
}

} // namespace PermissionEditPreviews

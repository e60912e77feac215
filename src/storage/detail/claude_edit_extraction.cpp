#include "storage/detail/claude_edit_extraction.h"

#include "git/diff/unified_diff.h"
#include "json/json_readers.h"
#include "model/line_changes.h"
#include "storage/detail/claude_tool_activity.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

constexpr std::initializer_list<QLatin1StringView> pathKeys{ "filePath"_L1, "file_path"_L1, "filepath"_L1, "path"_L1,
    "targetPath"_L1, "target_path"_L1, "relativePath"_L1, "relative_path"_L1 };
constexpr std::initializer_list<QLatin1StringView> earlierContentKeys{ "originalFile"_L1, "original_file"_L1 };
constexpr std::initializer_list<QLatin1StringView> oldTextKeys{ "oldString"_L1, "old_string"_L1, "oldText"_L1,
    "old_text"_L1 };
constexpr std::initializer_list<QLatin1StringView> newTextKeys{ "content"_L1, "text"_L1, "newString"_L1,
    "new_string"_L1, "newText"_L1, "new_text"_L1 };

std::optional<QJsonObject> toolUseResultOf(const QJsonObject &record)
{
    const QJsonValue value = record.value("toolUseResult"_L1);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// The JSON-object elements of a list; absent unless the value is a list.
std::optional<QList<QJsonObject>> objectElements(const QJsonValue &value, bool &allObjects)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    allObjects = true;
    for (const QJsonValue &element : array) {
        if (element.isObject())
            objects.append(element.toObject());
        else
            allObjects = false;
    }
    return objects;
}

// A hunk number read camel-case first; the snake-case key only when the camel-case key is missing.
qint64 hunkNumber(const QJsonObject &hunk, QLatin1StringView camel, QLatin1StringView snake, qint64 fallback)
{
    const QJsonValue value = hunk.contains(camel) ? hunk.value(camel) : hunk.value(snake);
    return JsonAccess::looseInteger(value).value_or(fallback);
}

} // namespace

std::optional<QString> resolvedEditPath(const QString &path, const QString &folder)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u'/'))
        return QDir::cleanPath(trimmed);
    const QString base = folder.trimmed();
    if (base.isEmpty())
        return std::nullopt;
    // Joined as path components: resolving the path as a URL against a folder without a trailing
    // slash would drop the folder's last component.
    return QDir::cleanPath(base + u'/' + trimmed);
}

std::optional<QList<QJsonObject>> structuredPatchHunks(const std::optional<QJsonObject> &toolUseResult)
{
    if (!toolUseResult)
        return std::nullopt;
    bool camelAllObjects = false;
    bool snakeAllObjects = false;
    const auto camel = objectElements(toolUseResult->value("structuredPatch"_L1), camelAllObjects);
    const auto snake = objectElements(toolUseResult->value("structured_patch"_L1), snakeAllObjects);
    if (camel && camelAllObjects)
        return camel;
    if (snake && snakeAllObjects)
        return snake;
    if (camel)
        return camel->isEmpty() ? std::nullopt : camel;
    if (snake && !snake->isEmpty())
        return snake;
    return std::nullopt;
}

std::optional<QString> unifiedDiffText(
    const QString &path, const QList<QJsonObject> &hunks, const std::optional<QJsonObject> &toolUseResult)
{
    const QString trimmedPath = path.trimmed();
    if (trimmedPath.isEmpty())
        return std::nullopt;
    const QString type = JsonAccess::firstScalarText(toolUseResult, { "type"_L1 }).value_or(QString()).toLower();
    const bool oldMissing = type == "create"_L1 || !JsonAccess::firstScalarText(toolUseResult, earlierContentKeys);
    const bool newMissing = type == "delete"_L1;

    QStringList lines;
    lines.append(u"--- "_s + (oldMissing ? u"/dev/null"_s : u"a/"_s + trimmedPath));
    lines.append(u"+++ "_s + (newMissing ? u"/dev/null"_s : u"b/"_s + trimmedPath));
    for (const QJsonObject &hunk : hunks) {
        const qint64 oldStart = hunkNumber(hunk, "oldStart"_L1, "old_start"_L1, 1);
        const qint64 oldLines = hunkNumber(hunk, "oldLines"_L1, "old_lines"_L1, 0);
        const qint64 newStart = hunkNumber(hunk, "newStart"_L1, "new_start"_L1, 1);
        const qint64 newLines = hunkNumber(hunk, "newLines"_L1, "new_lines"_L1, 0);
        lines.append(u"@@ -%1,%2 +%3,%4 @@"_s.arg(oldStart).arg(oldLines).arg(newStart).arg(newLines));
        const QJsonValue body = hunk.value("lines"_L1);
        if (!body.isArray())
            continue;
        for (const QJsonValue &line : body.toArray()) {
            if (line.isString())
                lines.append(line.toString());
        }
    }
    return lines.join(u'\n');
}

QList<GitDiffLine> simpleDiffLines(const std::optional<QString> &oldText, const std::optional<QString> &newText)
{
    if (oldText.has_value() == newText.has_value())
        return {};
    const bool deletion = oldText.has_value();
    const QStringList lines = LineChanges::textLines(deletion ? *oldText : *newText);
    QList<GitDiffLine> rows;
    rows.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        GitDiffLine row;
        row.text = lines[index];
        if (deletion) {
            row.id = u"simple-del-"_s + QString::number(index);
            row.kind = GitDiffLine::Kind::deletion();
            row.oldLineNumber = index + 1;
        } else {
            row.id = u"simple-add-"_s + QString::number(index);
            row.kind = GitDiffLine::Kind::addition();
            row.newLineNumber = index + 1;
        }
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<ExtractedFileEdit> editedFileFromToolResult(const QJsonObject &record, const QString &resultText,
    const std::optional<ParsedToolUse> &toolUse, const QString &projectPath)
{
    return editedFileFromToolResult(toolUseResultOf(record), resultText, toolUse, projectPath);
}

std::optional<ExtractedFileEdit> editedFileFromToolResult(const std::optional<QJsonObject> &toolUseResult,
    const QString &resultText, const std::optional<ParsedToolUse> &toolUse, const QString &projectPath)
{
    if ((!toolUse || !isEditToolName(toolUse->name)) && !toolUseResult)
        return std::nullopt;

    // The path in a call's input is the file an editing tool changes; any other tool names its own
    // target there (the folder a search ran in, the file it read), so only its result can name a
    // file it changed.
    std::optional<QString> rawPath = JsonAccess::firstScalarText(toolUseResult, pathKeys);
    if (!rawPath && toolUse && isEditToolName(toolUse->name))
        rawPath = toolUse->path;
    if (!rawPath)
        return std::nullopt;
    const auto path = resolvedEditPath(*rawPath, projectPath);
    if (!path)
        return std::nullopt;

    if (const auto hunks = structuredPatchHunks(toolUseResult); hunks && !hunks->isEmpty()) {
        if (const auto diff = unifiedDiffText(*rawPath, *hunks, toolUseResult)) {
            QList<GitDiffLine> rows = UnifiedDiff::parseUnifiedDiffLines(*diff, structuredPatchRowLimit).rows;
            qint64 additions = 0;
            qint64 deletions = 0;
            for (const GitDiffLine &row : std::as_const(rows)) {
                additions += row.kind.type() == GitDiffLine::KindType::Addition;
                deletions += row.kind.type() == GitDiffLine::KindType::Deletion;
            }
            if (additions > 0 || deletions > 0)
                return ExtractedFileEdit{ *path, additions, deletions, std::move(rows) };
        }
    }

    std::optional<QString> oldText = JsonAccess::firstScalarText(toolUseResult, earlierContentKeys);
    if (!oldText)
        oldText = JsonAccess::firstScalarText(toolUseResult, oldTextKeys);
    const std::optional<QString> newText = JsonAccess::firstScalarText(toolUseResult, newTextKeys);
    if (const auto counts = LineChanges::counts(oldText, newText);
        counts && (counts->additions > 0 || counts->deletions > 0))
        return ExtractedFileEdit{ *path, counts->additions, counts->deletions, simpleDiffLines(oldText, newText) };

    // The success phrases speak for the tool that wrote the file. The output of a known tool that
    // does not edit (a file read, a search, a command) may hold the same words without having
    // changed anything.
    if (toolUse && !isEditToolName(toolUse->name))
        return std::nullopt;
    const QString lowered = resultText.toLower();
    static constexpr std::array successPhrases{ "updated successfully"_L1, "created successfully"_L1,
        "has been updated"_L1, "file created successfully"_L1 };
    for (const QLatin1StringView phrase : successPhrases) {
        if (lowered.contains(phrase))
            return ExtractedFileEdit{ *path, 1, 0, {} };
    }
    return std::nullopt;
}

} // namespace ClaudeStorageService

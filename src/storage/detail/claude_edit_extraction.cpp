#include "storage/detail/claude_edit_extraction.h"

#include "json/claude/claude_tool_result.h"
#include "json/json_readers.h"
#include "model/diff/unified_diff.h"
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
    const auto result = ClaudeRecords::toolUseResult<JsonAccess::QtJson>(QJsonValue(record));
    if (!result)
        return std::nullopt;
    return result->toObject();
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
    const auto hunks = ClaudeRecords::structuredPatchHunks<JsonAccess::QtJson>(QJsonValue(*toolUseResult));
    if (!hunks)
        return std::nullopt;
    QList<QJsonObject> objects;
    objects.reserve(hunks->size());
    for (const QJsonValue &hunk : *hunks)
        objects.append(hunk.toObject());
    return objects;
}

namespace {

// unifiedDiffText over either JSON library; the result object may be absent.
template <class J>
std::optional<QString> unifiedDiffTextOf(
    const QString &path, const QList<typename J::Value> &hunks, const typename J::Value *toolUseResult)
{
    const QString trimmedPath = path.trimmed();
    if (trimmedPath.isEmpty())
        return std::nullopt;
    const auto resultText = [toolUseResult](JsonAccess::KeyList keys) {
        return toolUseResult ? JsonAccess::firstScalarText<J>(*toolUseResult, keys) : std::nullopt;
    };
    const QString type = resultText({ "type"_L1 }).value_or(QString()).toLower();
    const bool oldMissing = type == "create"_L1 || !resultText(earlierContentKeys);
    const bool newMissing = type == "delete"_L1;

    QStringList lines;
    lines.append(u"--- "_s + (oldMissing ? u"/dev/null"_s : u"a/"_s + trimmedPath));
    lines.append(u"+++ "_s + (newMissing ? u"/dev/null"_s : u"b/"_s + trimmedPath));
    for (const typename J::Value &hunk : hunks) {
        const ClaudeRecords::PatchHunkRange range = ClaudeRecords::patchHunkRange<J>(hunk);
        lines.append(
            u"@@ -%1,%2 +%3,%4 @@"_s.arg(range.oldStart).arg(range.oldLines).arg(range.newStart).arg(range.newLines));
        ClaudeRecords::forEachPatchLine<J>(hunk, [&lines](const QString &line) { lines.append(line); });
    }
    return lines.join(u'\n');
}

} // namespace

std::optional<QString> unifiedDiffText(
    const QString &path, const QList<QJsonObject> &hunks, const std::optional<QJsonObject> &toolUseResult)
{
    QList<QJsonValue> values;
    values.reserve(hunks.size());
    for (const QJsonObject &hunk : hunks)
        values.append(hunk);
    const QJsonValue result = toolUseResult ? QJsonValue(*toolUseResult) : QJsonValue();
    return unifiedDiffTextOf<JsonAccess::QtJson>(path, values, toolUseResult ? &result : nullptr);
}

namespace {

// The prefix followed by the number in decimal, built in one allocation (a row id of a whole-file
// diff, made for every line of the file).
QString numberedID(QLatin1StringView prefix, qsizetype number)
{
    std::array<char16_t, 24> digits;
    size_t digitCount = 0;
    do {
        digits[digitCount++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    QString id(prefix.size() + qsizetype(digitCount), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(id.data());
    for (const char character : prefix)
        *out++ = char16_t(uchar(character));
    while (digitCount > 0)
        *out++ = digits[--digitCount];
    return id;
}

} // namespace

QList<GitDiffLine> simpleDiffLines(const std::optional<QString> &oldText, const std::optional<QString> &newText)
{
    if (oldText.has_value() == newText.has_value())
        return {};
    const bool deletion = oldText.has_value();
    QString normalized;
    const QList<QStringView> lines = LineChanges::textLines(deletion ? *oldText : *newText, normalized);
    QList<GitDiffLine> rows;
    rows.reserve(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        GitDiffLine row;
        row.text = lines[index].toString();
        if (deletion) {
            row.id = numberedID("simple-del-"_L1, index);
            row.kind = GitDiffLine::Kind::deletion();
            row.oldLineNumber = index + 1;
        } else {
            row.id = numberedID("simple-add-"_L1, index);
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

namespace {

// The edit the result object's patch or texts show for the file at rawPath (resolved to path), over
// either JSON library; the result object may be absent.
template <class J>
std::optional<ExtractedFileEdit> editShownByResult(
    const typename J::Value *toolUseResult, const QString &rawPath, const QString &path)
{
    if (!toolUseResult)
        return std::nullopt;
    // Elements that are not objects read as empty objects.
    if (const auto hunks = ClaudeRecords::structuredPatchHunks<J>(*toolUseResult); hunks && !hunks->isEmpty()) {
        if (const auto diff = unifiedDiffTextOf<J>(rawPath, *hunks, toolUseResult)) {
            QList<GitDiffLine> rows = UnifiedDiff::parseUnifiedDiffLines(*diff, structuredPatchRowLimit).rows;
            qint64 additions = 0;
            qint64 deletions = 0;
            for (const GitDiffLine &row : std::as_const(rows)) {
                additions += row.kind.type() == GitDiffLine::KindType::Addition;
                deletions += row.kind.type() == GitDiffLine::KindType::Deletion;
            }
            if (additions > 0 || deletions > 0)
                return ExtractedFileEdit{ path, additions, deletions, std::move(rows) };
        }
    }

    std::optional<QString> oldText = JsonAccess::firstScalarText<J>(*toolUseResult, earlierContentKeys);
    if (!oldText)
        oldText = JsonAccess::firstScalarText<J>(*toolUseResult, oldTextKeys);
    const std::optional<QString> newText = JsonAccess::firstScalarText<J>(*toolUseResult, newTextKeys);
    if (oldText.has_value() != newText.has_value()) {
        // A whole file written or deleted: every line is a row.
        const LineChangeCounts counted = *LineChanges::counts(oldText, newText);
        return ExtractedFileEdit{ path, counted.additions, counted.deletions, simpleDiffLines(oldText, newText) };
    }
    if (const auto counts = LineChanges::counts(oldText, newText);
        counts && (counts->additions > 0 || counts->deletions > 0))
        return ExtractedFileEdit{ path, counts->additions, counts->deletions, simpleDiffLines(oldText, newText) };
    return std::nullopt;
}

template <class J>
std::optional<ExtractedFileEdit> editNamedBy(const typename J::Value &toolUseResult, const QString &projectPath)
{
    const std::optional<QString> rawPath = JsonAccess::firstScalarText<J>(toolUseResult, pathKeys);
    if (!rawPath)
        return std::nullopt;
    const auto path = resolvedEditPath(*rawPath, projectPath);
    if (!path)
        return std::nullopt;
    return editShownByResult<J>(&toolUseResult, *rawPath, *path);
}

} // namespace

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
    const QJsonValue result = toolUseResult ? QJsonValue(*toolUseResult) : QJsonValue();
    if (auto edit = editShownByResult<JsonAccess::QtJson>(toolUseResult ? &result : nullptr, *rawPath, *path))
        return edit;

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

std::optional<ExtractedFileEdit> editNamedByToolResult(
    const std::optional<QJsonObject> &toolUseResult, const QString &projectPath)
{
    if (!toolUseResult)
        return std::nullopt;
    return editNamedBy<JsonAccess::QtJson>(QJsonValue(*toolUseResult), projectPath);
}

std::optional<ExtractedFileEdit> editNamedByToolResult(simdjson::dom::element toolUseResult, const QString &projectPath)
{
    return editNamedBy<JsonAccess::SimdJson>(toolUseResult, projectPath);
}

} // namespace ClaudeStorageService

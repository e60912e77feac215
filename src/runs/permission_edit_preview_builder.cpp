#include "runs/permission_edit_preview_builder.h"

#include "runs/file_reads.h"
#include "runs/tool_input_values.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PermissionEditPreviews {

namespace {

const QStringList pathKeys{ u"path"_s, u"file_path"_s, u"filePath"_s, u"filepath"_s, u"target_path"_s, u"targetPath"_s,
    u"relative_path"_s, u"relativePath"_s };
const QStringList oldTextKeys{ u"old_text"_s, u"oldText"_s, u"old_string"_s, u"oldString"_s, u"search"_s,
    u"search_text"_s, u"searchText"_s };
const QStringList newTextKeys{ u"new_text"_s, u"newText"_s, u"new_string"_s, u"newString"_s, u"replace_with"_s,
    u"replaceWith"_s };
const QStringList contentKeys{ u"content"_s, u"text"_s, u"command"_s, u"contents"_s, u"body"_s };
const QStringList lineKeys{ u"line"_s, u"line_number"_s, u"lineNumber"_s, u"insert_line"_s, u"insertLine"_s };
const QStringList appendKeys{ u"append"_s, u"append_mode"_s, u"appendMode"_s };
const QStringList deleteKeys{ u"delete"_s, u"remove"_s, u"truncate"_s };
const QStringList editListKeys{ u"edits"_s, u"changes"_s, u"operations"_s, u"replacements"_s };
const QStringList patchKeys{ u"patch"_s, u"diff"_s, u"unified_diff"_s, u"unifiedDiff"_s };
const QStringList patchFallbackKeys{ u"input"_s, u"text"_s, u"content"_s };

bool hasPatchMarker(const QString &text)
{
    return text.contains("*** Begin Patch"_L1) || text.contains("*** Update File:"_L1);
}

// Every object at or below the value, depth first, an object before its members.
void collectDictionaries(const QJsonValue &value, QList<QJsonObject> &out)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        out.append(object);
        for (auto member = object.constBegin(); member != object.constEnd(); ++member)
            collectDictionaries(member.value(), out);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            collectDictionaries(element, out);
    }
}

// The objects that name a path (themselves or below them), each once.
QList<QJsonObject> editContainerDictionaries(const QJsonValue &input)
{
    QList<QJsonObject> all;
    collectDictionaries(input, all);
    QList<QJsonObject> containers;
    QSet<QByteArray> seen;
    for (const QJsonObject &object : std::as_const(all)) {
        if (!ToolInputValues::firstNonEmptyString(object, pathKeys))
            continue;
        // A QJsonObject keeps its keys sorted, so its compact text identifies it.
        if (seen.contains(QJsonDocument(object).toJson(QJsonDocument::Compact)))
            continue;
        seen.insert(QJsonDocument(object).toJson(QJsonDocument::Compact));
        containers.append(object);
    }
    return containers;
}

// The container, then the objects of its edit lists, each with the container's path unless it
// names its own.
QList<QJsonObject> editOperationDictionaries(const QJsonObject &container)
{
    QList<QJsonObject> operations{ container };
    const std::optional<QString> containerPath = ToolInputValues::firstNonEmptyString(container, pathKeys);
    if (!containerPath)
        return operations;
    for (const QString &key : editListKeys) {
        const auto list = container.constFind(key);
        if (list == container.constEnd())
            continue;
        QList<QJsonObject> found;
        collectDictionaries(list.value(), found);
        for (QJsonObject &operation : found) {
            if (!ToolInputValues::firstNonEmptyString(operation, pathKeys))
                operation.insert(u"path"_s, *containerPath);
            operations.append(std::move(operation));
        }
    }
    return operations;
}

QString resolvedEditPath(const QString &path, const std::optional<QString> &projectPath)
{
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    const QString project = projectPath.value_or(QString()).trimmed();
    const QString base = project.isEmpty() ? QDir::currentPath() : project;
    return QDir::cleanPath(base + u'/' + path);
}

struct StructuredPreviewState {
    QString displayPath;
    QString originalText;
    QString currentText;
};

} // namespace

std::optional<QJsonValue> parsePermissionToolInput(const std::optional<QString> &toolInputJSON)
{
    if (!toolInputJSON)
        return std::nullopt;
    const QString trimmed = toolInputJSON->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return std::nullopt;
}

std::optional<QString> patchTextFromToolInput(const QJsonValue &input)
{
    if (auto patch = ToolInputValues::firstNonEmptyString(input, patchKeys))
        return patch;
    if (auto fallback = ToolInputValues::firstNonEmptyString(input, patchFallbackKeys);
        fallback && hasPatchMarker(*fallback))
        return fallback;
    return std::nullopt;
}

QList<PermissionStructuredEditCandidate> structuredEditCandidates(
    const QJsonValue &input, const QString &toolName, const std::optional<QString> &projectPath)
{
    QList<PermissionStructuredEditCandidate> candidates;
    QSet<QString> seen;
    for (const QJsonObject &container : editContainerDictionaries(input)) {
        for (const QJsonObject &operation : editOperationDictionaries(container)) {
            const std::optional<QString> path = ToolInputValues::firstNonEmptyString(operation, pathKeys);
            if (!path)
                continue;
            PermissionStructuredEditCandidate candidate;
            candidate.displayPath = *path;
            candidate.resolvedPath = resolvedEditPath(*path, projectPath);
            // The texts as the tool takes them: trimmed, the preview would count other lines than
            // the file then has.
            candidate.oldText = ToolInputValues::firstNonBlankText(operation, oldTextKeys);
            candidate.replacementText = ToolInputValues::firstNonBlankText(operation, newTextKeys);
            candidate.contentText = ToolInputValues::firstNonBlankText(operation, contentKeys);
            candidate.insertLine = ToolInputValues::firstInteger(operation, lineKeys);
            candidate.shouldAppend
                = ToolInputValues::firstBoolean(operation, appendKeys).value_or(toolName.contains("append"_L1));
            candidate.isDelete
                = ToolInputValues::firstBoolean(operation, deleteKeys).value_or(toolName.contains("delete"_L1));
            candidate.requestedToolName = toolName;
            if (!candidate.insertLine && !candidate.contentText && !candidate.replacementText && !candidate.oldText
                && !candidate.isDelete)
                continue;
            const QString signature = structuredEditSignature(candidate);
            if (seen.contains(signature))
                continue;
            seen.insert(signature);
            candidates.append(std::move(candidate));
        }
    }
    return candidates;
}

std::optional<PermissionEditPreview> structuredPermissionEditPreview(
    const QJsonValue &input, const QString &toolName, const std::optional<QString> &projectPath)
{
    const QList<PermissionStructuredEditCandidate> candidates = structuredEditCandidates(input, toolName, projectPath);
    if (candidates.isEmpty())
        return std::nullopt;

    QHash<QString, StructuredPreviewState> states;
    QStringList order; // resolved paths, first seen first
    QSet<QString> refused; // not a file that may be read
    for (const PermissionStructuredEditCandidate &candidate : candidates) {
        if (refused.contains(candidate.resolvedPath))
            continue;
        auto state = states.find(candidate.resolvedPath);
        if (state == states.end()) {
            const FileReads::BoundedTextRead read
                = FileReads::readBoundedTextFile(candidate.resolvedPath, previewFileByteLimit);
            if (read.outcome == FileReads::BoundedTextRead::Outcome::Refused) {
                refused.insert(candidate.resolvedPath);
                continue;
            }
            state = states.insert(candidate.resolvedPath, { candidate.displayPath, read.text, read.text });
            order.append(candidate.resolvedPath);
        }
        const std::optional<QString> proposed = proposedFileText(candidate, state->currentText);
        if (!proposed || *proposed == state->currentText)
            continue;
        state->currentText = *proposed;
        if (!candidate.displayPath.trimmed().isEmpty())
            state->displayPath = candidate.displayPath;
    }

    PermissionEditPreview preview;
    for (const QString &resolvedPath : std::as_const(order)) {
        const StructuredPreviewState &state = states[resolvedPath];
        if (state.currentText == state.originalText)
            continue;
        QList<GitDiffLine> rows = permissionInlineDiffLines(state.originalText, state.currentText);
        if (rows.isEmpty())
            continue;
        PermissionEditPreviewFile file;
        file.id = resolvedPath;
        file.path = state.displayPath.trimmed().isEmpty() ? resolvedPath : state.displayPath;
        if (!state.originalText.isEmpty() && !state.currentText.isEmpty())
            file.kind = PermissionEditPreviewChangeKind::Edited;
        else if (!state.originalText.isEmpty())
            file.kind = PermissionEditPreviewChangeKind::Deleted;
        else
            file.kind = PermissionEditPreviewChangeKind::Added;
        for (const GitDiffLine &row : std::as_const(rows)) {
            if (row.kind.type() == GitDiffLine::KindType::Addition)
                ++file.additions;
            else if (row.kind.type() == GitDiffLine::KindType::Deletion)
                ++file.deletions;
        }
        file.diffLines = std::move(rows);
        preview.summary.additions += file.additions;
        preview.summary.deletions += file.deletions;
        preview.files.append(std::move(file));
    }
    if (preview.files.isEmpty())
        return std::nullopt;
    preview.summary.files = preview.files.size();
    return preview;
}

std::optional<PermissionEditPreview> buildPermissionEditPreview(
    const QString &toolName, const std::optional<QString> &toolInputJSON, const std::optional<QString> &projectPath)
{
    const QString tool = toolName.trimmed().toLower();
    const std::optional<QJsonValue> input = parsePermissionToolInput(toolInputJSON);
    if (!input)
        return std::nullopt;
    const std::optional<QString> patch = patchTextFromToolInput(*input);
    if (tool.contains("apply_patch"_L1) && patch)
        return parseApplyPatch(*patch);
    if (patch && hasPatchMarker(*patch)) {
        if (auto preview = parseApplyPatch(*patch))
            return preview;
    }
    return structuredPermissionEditPreview(*input, tool, projectPath);
}

} // namespace PermissionEditPreviews

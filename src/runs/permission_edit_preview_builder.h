#pragma once

#include "model/permission_edit_preview.h"
#include "runs/permission_edit_previews.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The edit preview of a permission request, built from the tool's name and its input: a patch in
// the apply_patch envelope, or "structured" edits (a path with old and new text, whole content, a
// line to insert at, an append or a delete, under any of several key names) applied in order to
// each file's current text. The preview is advisory: an input that is not understood yields none.
//
// Structured edits read their target files: only regular files of at most previewFileByteLimit
// are read (a FIFO, a device or a larger file contributes nothing), and a missing file reads as
// empty. Blocks on the disk: call it off the GUI thread.
namespace PermissionEditPreviews {

inline constexpr qint64 previewFileByteLimit = 8 * 1024 * 1024;

std::optional<PermissionEditPreview> buildPermissionEditPreview(
    const QString &toolName, const std::optional<QString> &toolInputJSON, const std::optional<QString> &projectPath);

// The input as JSON: none when absent, blank, or not a JSON object or array.
std::optional<QJsonValue> parsePermissionToolInput(const std::optional<QString> &toolInputJSON);

// The patch text under a patch key, else under a fallback key when it carries a patch marker.
std::optional<QString> patchTextFromToolInput(const QJsonValue &input);

// The edits the input names, in order, repeats dropped; `toolName` trimmed and lower-cased.
QList<PermissionStructuredEditCandidate> structuredEditCandidates(
    const QJsonValue &input, const QString &toolName, const std::optional<QString> &projectPath);

std::optional<PermissionEditPreview> structuredPermissionEditPreview(
    const QJsonValue &input, const QString &toolName, const std::optional<QString> &projectPath);

} // namespace PermissionEditPreviews

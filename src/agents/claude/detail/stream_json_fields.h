#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <initializer_list>
#include <optional>

// Pure readers of the JSON objects a `claude` child writes in stream-json mode. The same piece of
// information sits under different keys and depths in different line shapes; each reader gives
// nothing when the shape does not match. "Trimmed" is QString::trimmed() (white space and line
// breaks); character counts are counts of what a person sees (grapheme clusters).
namespace ClaudeCLIService {

using KeyList = std::initializer_list<QLatin1StringView>;

struct StreamFileEdit {
    QString path;
    int additions = 0;
    int deletions = 0;
    // The whole new text when the edit wrote a file without a structured patch.
    std::optional<QString> createdContent;
    bool operator==(const StreamFileEdit &) const = default;
};

// The text of a string, content block, message or list of blocks. Tool-use, tool-result and
// thinking blocks carry none. Without preserveWhitespace pieces are trimmed and joined by line
// feeds; with it they are kept as they are and joined directly.
std::optional<QString> contentText(const QJsonValue &value, bool preserveWhitespace);

// The trimmed, non-blank string under the first of `keys` on the object itself, else the same
// search in its member values (and in array elements, in order).
std::optional<QString> firstString(const QJsonValue &value, KeyList keys);

// `type` is the line's type as the parser read it.
std::optional<QString> reasoningDeltaText(const QString &type, const QJsonObject &object);
std::optional<QString> assistantDeltaText(const QString &type, const QJsonObject &object);
std::optional<QString> assistantSnapshotText(const QString &type, const QJsonObject &object);
std::optional<QString> extractResultText(const QJsonObject &object);
std::optional<QString> extractAssistantMessageID(const QJsonObject &object);

// A string trimmed, a number as decimal text, an object or array as compact JSON; blank is nothing.
std::optional<QString> errorText(const QJsonValue &value);

// A one-line milestone for a line that carries neither text nor a tool use.
QString eventSummary(const QJsonObject &object);

// The file a tool result reports as written, with its added and deleted line counts.
std::optional<StreamFileEdit> fileEditFromToolUseResult(const QJsonObject &object);

// A line's tool result that names a file, and the file's trimmed "filePath" (or "file_path").
struct FileToolResult {
    QJsonObject result;
    QString path;
};
std::optional<FileToolResult> fileToolResult(const QJsonObject &object);

} // namespace ClaudeCLIService

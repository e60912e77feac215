#include "agents/claude/detail/permission_bridge_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype previewLimit = 160;

// The first `count` characters as a person sees them (grapheme clusters), or the whole text when
// it is not longer; `whole` tells which.
QString leadingCharacters(const QString &text, qsizetype count, bool &whole)
{
    const bool plainAscii
        = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    if (plainAscii) {
        whole = text.size() <= count;
        return text.left(count);
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        if (finder.toNextBoundary() < 0 || finder.position() >= text.size()) {
            whole = true;
            return text;
        }
        ++seen;
    }
    whole = false;
    return text.left(finder.position());
}

} // namespace

namespace PermissionPromptBridge {

std::optional<QString> sortedCompactJSON(const QJsonValue &value)
{
    // QJsonObject keeps its keys sorted, so compact output is the sorted form.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

std::optional<QString> compactJSONPreview(const QJsonValue &toolInput)
{
    const std::optional<QString> json = sortedCompactJSON(toolInput);
    if (!json)
        return std::nullopt;
    const QString trimmed = json->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool whole = false;
    leadingCharacters(trimmed, previewLimit, whole);
    if (whole)
        return trimmed;
    return leadingCharacters(trimmed, previewLimit - 3, whole) + u"..."_s;
}

QString permissionRequestCommandSummary(const QString &toolName, const QJsonValue &toolInput)
{
    if (auto command = firstNonEmptyString(toolInput, { u"command"_s, u"cmd"_s, u"bash_command"_s }))
        return *command;
    if (auto path = firstNonEmptyString(toolInput, { u"path"_s, u"file_path"_s, u"filePath"_s, u"filepath"_s }))
        return toolName + u' ' + *path;
    if (auto url = firstNonEmptyString(toolInput, { u"url"_s }))
        return toolName + u' ' + *url;
    if (auto preview = compactJSONPreview(toolInput))
        return toolName + u' ' + *preview;
    return toolName;
}

QString permissionDecisionText(NativePermissionBridgeDecisionBehavior behavior, const QJsonValue &toolInput)
{
    QJsonObject decision{ { u"behavior"_s, toString(behavior) } };
    switch (behavior) {
    case NativePermissionBridgeDecisionBehavior::deny:
        decision.insert(u"message"_s, u"Permission denied in Corvane."_s);
        break;
    case NativePermissionBridgeDecisionBehavior::allow:
        if (toolInput.isObject() || toolInput.isArray())
            decision.insert(u"updatedInput"_s, toolInput);
        break;
    }
    return QString::fromUtf8(QJsonDocument(decision).toJson(QJsonDocument::Compact));
}

} // namespace PermissionPromptBridge

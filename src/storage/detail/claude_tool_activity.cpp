#include "storage/detail/claude_tool_activity.h"

#include "model/message_text.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "storage/detail/transcript_text.h"

#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

// The words of a command: split at white space, quotes stripped from both ends, empty words dropped.
QStringList commandWords(const QString &command)
{
    QStringList words;
    const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    qsizetype position = 0;
    const qsizetype size = command.size();
    while (position < size) {
        while (position < size && command[position].isSpace())
            ++position;
        qsizetype end = position;
        while (end < size && !command[end].isSpace())
            ++end;
        qsizetype first = position;
        qsizetype last = end;
        while (first < last && isQuote(command[first]))
            ++first;
        while (last > first && isQuote(command[last - 1]))
            --last;
        if (last > first)
            words.append(command.mid(first, last - first));
        position = end;
    }
    return words;
}

} // namespace

bool isEditToolName(const QString &toolName)
{
    const QString name = toolName.trimmed().toLower();
    if (name.isEmpty())
        return false;
    static constexpr std::array words{ "edit"_L1, "write"_L1, "patch"_L1, "apply"_L1 };
    for (const QLatin1StringView word : words) {
        if (name.contains(word))
            return true;
    }
    return false;
}

std::optional<QString> activityFileName(const std::optional<QString> &path, const QString &command)
{
    if (const auto trimmed = MessageText::nonBlankTrimmed(path)) {
        const QString component = PathText::lastPathComponent(*trimmed);
        return component.isEmpty() ? *trimmed : component;
    }
    const QStringList words = commandWords(command);
    for (auto word = words.crbegin(); word != words.crend(); ++word) {
        if (word->startsWith(u'-'))
            continue;
        const QString component = PathText::lastPathComponent(*word);
        if (!component.isEmpty())
            return component;
    }
    return std::nullopt;
}

std::optional<QString> searchArgument(const QString &command)
{
    const QStringList words = commandWords(command);
    for (qsizetype index = 1; index < words.size(); ++index) {
        if (!words[index].startsWith(u'-'))
            return words[index];
    }
    return std::nullopt;
}

QString toolRunDescription(const ParsedToolUse &toolUse)
{
    const QString command = toolUse.command.trimmed();
    if (!command.isEmpty())
        return command;
    const QString name = toolUse.name.trimmed();
    if (const auto path = MessageText::nonBlankTrimmed(toolUse.path))
        return name.isEmpty() ? *path : name + u' ' + *path;
    if (!name.isEmpty())
        return name;
    return u"command"_s;
}

std::optional<QString> toolActivityLine(const ParsedToolUse &toolUse)
{
    const QString name = toolUse.name.trimmed().toLower();
    if (name == "read"_L1) {
        const auto file = activityFileName(toolUse.path, toolUse.command);
        return file ? u"Reading "_s + *file : u"Reading files"_s;
    }
    if (name == "glob"_L1 || name == "grep"_L1 || name == "find"_L1 || name == "search"_L1) {
        const auto argument = searchArgument(toolUse.command);
        return argument ? u"Searching "_s + *argument : u"Searching project"_s;
    }
    if (name == "ls"_L1 || name == "list"_L1) {
        const auto path = MessageText::nonBlankTrimmed(toolUse.path);
        return path ? u"Searching "_s + *path : u"Searching project"_s;
    }
    if (isEditToolName(name)) {
        const auto file = activityFileName(toolUse.path, toolUse.command);
        return file ? u"Editing "_s + *file : u"Editing files"_s;
    }
    const QString description = PlainText::collapseWhitespace(toolRunDescription(toolUse)).trimmed();
    if (description.isEmpty())
        return std::nullopt;
    return u"Running "_s + description;
}

std::optional<QString> tagContent(const QString &text, const QString &tag)
{
    return TranscriptText::trimmedTextBetween(text, QString(u'<' + tag + u'>'), QString(u"</"_s + tag + u'>'));
}

std::optional<ChatMessage::TaskNotificationInfo> parseTaskNotification(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains("<task-notification>"_L1) || !trimmed.contains("</task-notification>"_L1))
        return std::nullopt;
    auto taskID = tagContent(trimmed, u"task-id"_s);
    if (!taskID)
        return std::nullopt;
    ChatMessage::TaskNotificationInfo info;
    info.taskID = std::move(*taskID);
    info.status = tagContent(trimmed, u"status"_s).value_or(u"unknown"_s).toLower();
    info.summary = tagContent(trimmed, u"summary"_s).value_or(QString());
    info.result = tagContent(trimmed, u"result"_s).value_or(QString());
    info.totalTokens = tagContent(trimmed, u"total_tokens"_s);
    info.toolUses = tagContent(trimmed, u"tool_uses"_s);
    info.durationMs = tagContent(trimmed, u"duration_ms"_s);
    return info;
}

QString editSummaryText(const TranscriptRunAccumulator &run, bool synthesize, const QList<AgentRunEditedFile> &files,
    qint64 additions, qint64 deletions)
{
    const QString summary = run.finalSummary.trimmed();
    if (!summary.isEmpty())
        return summary;
    if (synthesize)
        return u"Completed"_s;
    QStringList names;
    names.reserve(files.size());
    for (const AgentRunEditedFile &file : files)
        names.append(PathText::lastPathComponent(file.path));
    // One multi-argument arg(), so a "%2" inside a file name is never replaced.
    return u"Edited %1 (+%2 -%3)"_s.arg(names.join(", "_L1), QString::number(additions), QString::number(deletions));
}

} // namespace ClaudeStorageService

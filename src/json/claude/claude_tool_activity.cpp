#include "json/claude/claude_tool_activity.h"

#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/run_timeline_text.h"
#include "model/visible_characters.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace Qt::StringLiterals;
using PlainText::nonBlankTrimmed;

namespace ClaudeRecords {

namespace {

bool containsAny(const QString &text, std::initializer_list<QLatin1StringView> words)
{
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

bool isNormalizedQuestionToolName(const QString &normalized)
{
    return normalized == "askuserquestion"_L1 || normalized == "requestuserinput"_L1 || normalized == "requestinput"_L1;
}

bool isNormalizedExitPlanToolName(const QString &normalized)
{
    return normalized == "exitplanmode"_L1 || normalized == "exitplan"_L1 || normalized == "planexitmode"_L1
        || normalized == "finalizeplanmode"_L1;
}

// The last component of the trimmed path; nothing when there is none.
std::optional<QString> fileNameOf(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString trimmed = path->trimmed();
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QString name = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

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

QString normalizedToolName(const QString &name)
{
    QString normalized;
    for (const QChar character : name.toLower()) {
        if (character.isLetterOrNumber())
            normalized.append(character);
    }
    return normalized;
}

bool isQuestionToolName(const QString &toolName)
{
    return isNormalizedQuestionToolName(normalizedToolName(toolName));
}

bool isExitPlanModeToolName(const QString &toolName)
{
    return isNormalizedExitPlanToolName(normalizedToolName(toolName));
}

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

// Live phrases.

namespace {

// To-do, question and plan calls: the timeline has cards of its own for them, no phrase.
bool isPhraselessToolUse(const StreamToolUse &use)
{
    const QString normalized = normalizedToolName(use.name);
    return use.todos || use.name.toLower().contains("todo"_L1) || use.planUserInputRequest
        || isNormalizedQuestionToolName(normalized) || use.planExitModeRequest
        || isNormalizedExitPlanToolName(normalized);
}

} // namespace

std::optional<QString> toolUseSummary(const StreamToolUse &use)
{
    if (isPhraselessToolUse(use))
        return std::nullopt;
    const QString lowerName = use.name.toLower();
    if (auto phrase = computerUseActionSummary(use))
        return phrase;
    if (const auto command = nonBlankTrimmed(use.command))
        return commandProgressLine(CommandProgress::Finished, *command);

    const std::optional<QString> fileName = fileNameOf(use.path);
    if (containsAny(lowerName, { "read"_L1, "view"_L1, "open"_L1, "cat"_L1 }))
        return fileName ? u"Reading "_s + *fileName : u"Reading"_s;
    if (containsAny(lowerName, { "grep"_L1, "search"_L1, "find"_L1, "glob"_L1 }))
        return use.query && !use.query->isEmpty() ? u"Searching "_s + *use.query : u"Searching"_s;
    if (containsAny(lowerName, { "edit"_L1, "write"_L1, "patch"_L1, "apply"_L1 })) {
        if (const auto path = nonBlankTrimmed(use.path))
            return u"Editing "_s + *path;
        return fileName ? u"Editing "_s + *fileName : u"Editing"_s;
    }
    if (containsAny(lowerName, { "bash"_L1, "shell"_L1, "run"_L1 }))
        return u"Running"_s;
    return std::nullopt;
}

std::optional<QString> shellCommandOf(const StreamToolUse &use)
{
    if (isPhraselessToolUse(use) || computerUseActionSummary(use))
        return std::nullopt;
    return nonBlankTrimmed(use.command);
}

QString commandProgressLine(CommandProgress progress, const QString &command)
{
    const QString shown = truncatedCommandText(command);
    switch (progress) {
    case CommandProgress::AwaitingApproval:
        return RunTimelineText::awaitingApprovalPrefix + shown;
    case CommandProgress::Running:
        return u"Running "_s + shown;
    case CommandProgress::Finished:
        break;
    case CommandProgress::FinishedAfterApproval:
        return u"Allowed and ran: "_s + shown;
    case CommandProgress::Denied:
        return u"Permission denied: "_s + shown;
    }
    return u"Background terminal finished with "_s + shown;
}

std::optional<QString> computerUseActionSummary(const StreamToolUse &use)
{
    const std::optional<QString> app = nonBlankTrimmed(use.app);
    const auto inApp
        = [&](const QString &withApp, const QString &withoutApp) { return app ? withApp + *app : withoutApp; };
    // A run names the tools of our server behind its prefix; a bare name is taken as it stands.
    const QString prefix = u"mcp__"_s + computerUseServerName + u"__"_s;
    const QString name = normalizedToolName(use.name.startsWith(prefix) ? use.name.mid(prefix.size()) : use.name);
    if (name == "listapps"_L1)
        return u"Checked available apps"_s;
    if (name == "getappstate"_L1)
        return inApp(u"Looked at "_s, u"Looked"_s);
    if (name == "click"_L1)
        return inApp(u"Clicked in "_s, u"Clicked"_s);
    if (name == "setvalue"_L1) {
        if (const auto value = shortActionText(use.value)) {
            const QString quoted = u"Set to \""_s + *value + u'"';
            return inApp(quoted + u" in "_s, quoted);
        }
        return inApp(u"Updated a field in "_s, u"Updated a field"_s);
    }
    if (name == "presskey"_L1 || name == "postappkeyevent"_L1) {
        const QString pressed = u"Pressed "_s + shortActionText(use.key).value_or(u"a key"_s);
        return inApp(pressed + u" in "_s, pressed);
    }
    if (name == "typetext"_L1)
        return inApp(u"Typed in "_s, u"Typed text"_s);
    if (name == "scroll"_L1) {
        if (const auto direction = shortActionText(use.direction))
            return inApp(u"Scrolled "_s + *direction + u" in "_s, u"Scrolled"_s);
        return inApp(u"Scrolled in "_s, u"Scrolled"_s);
    }
    if (name == "drag"_L1)
        return inApp(u"Dragged in "_s, u"Dragged"_s);
    if (name == "performsecondaryaction"_L1) {
        if (const auto action = shortActionText(use.action))
            return inApp(u"Performed "_s + *action + u" in "_s, u"Performed an action"_s);
        return inApp(u"Performed an action in "_s, u"Performed an action"_s);
    }
    return std::nullopt;
}

std::optional<QString> shortActionText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString line = PlainText::collapseWhitespace(*text).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    if (VisibleCharacters::count(line) >= 47)
        return VisibleCharacters::prefix(line, 43) + u"..."_s;
    return line;
}

QString truncatedCommandText(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (VisibleCharacters::count(trimmed) <= 120)
        return trimmed;
    return VisibleCharacters::prefix(trimmed, 117) + u"..."_s;
}

bool isPermissionRefusalText(const QString &text)
{
    static constexpr std::array refusals{ permissionDenialMessage, "doesn't want to proceed with this tool use"_L1,
        "haven't granted it yet"_L1 };
    return std::any_of(refusals.cbegin(), refusals.cend(),
        [&](QLatin1StringView refusal) { return text.contains(refusal, Qt::CaseInsensitive); });
}

// Read-back phrases.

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
        const auto path = nonBlankTrimmed(toolUse.path);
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

std::optional<QString> activityFileName(const std::optional<QString> &path, const QString &command)
{
    if (const auto trimmed = nonBlankTrimmed(path)) {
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
    if (const auto path = nonBlankTrimmed(toolUse.path))
        return name.isEmpty() ? *path : name + u' ' + *path;
    if (!name.isEmpty())
        return name;
    return u"command"_s;
}

} // namespace ClaudeRecords

#include "ui/webtranscript/html/command_summaries.h"

#include "model/message_text.h"
#include "model/path_text.h"
#include "runs/run_timeline_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace CommandSummaries {

namespace {

bool startsWithAny(QStringView text, std::initializer_list<QStringView> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QStringView p) { return text.startsWith(p); });
}

bool containsAny(QStringView text, std::initializer_list<QStringView> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&](QStringView n) { return text.contains(n); });
}

} // namespace

QStringList commandArgumentTokens(const QString &command)
{
    return MessageText::splitShellWords(command);
}

std::optional<QString> readTargetFileName(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString target = MessageText::trimmedWhere(trimmed, [](QChar c) { return c == u'"' || c == u'\''; }).trimmed();
    if (target.isEmpty() || target.startsWith(u'-'))
        return std::nullopt;
    if (const qsizetype query = target.indexOf(u'?'); query >= 0)
        target.truncate(query);
    else if (const qsizetype fragment = target.indexOf(u'#'); fragment >= 0)
        target.truncate(fragment);
    QString name = PathText::lastPathComponent(target);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

namespace {

std::optional<QString> searchSummaryOfTokens(const QStringList &tokens)
{
    if (tokens.isEmpty())
        return std::nullopt;
    const QString tool = tokens.first().toLower();
    if (tool == "rg"_L1 || tool == "grep"_L1) {
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            if (tokens[i].startsWith(u'-'))
                continue;
            if (tokens[i].isEmpty())
                return u"Searching project"_s;
            return "Searched for "_L1 + tokens[i];
        }
        return u"Searching project"_s;
    }
    if (tool == "find"_L1) {
        for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i] == "-name"_L1 || tokens[i] == "-iname"_L1)
                return "Searched for "_L1 + tokens[i + 1];
        }
        if (tokens.size() < 2)
            return std::nullopt;
        return u"Searching project"_s;
    }
    return std::nullopt;
}

std::optional<QString> readSummaryOfTokens(const QStringList &tokens)
{
    if (tokens.isEmpty())
        return std::nullopt;
    const QString tool = tokens.first().toLower();
    if (tool != "cat"_L1 && tool != "sed"_L1 && tool != "head"_L1 && tool != "tail"_L1)
        return std::nullopt;
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (const auto name = readTargetFileName(tokens[i]))
            return "Read "_L1 + *name;
    }
    return std::nullopt;
}

// Cheap tests on the lower-cased text before it is split into words: a search or viewing command
// word cannot be among the words unless its name is in the text.
bool mayHoldSearchWord(const QString &lower)
{
    return containsAny(lower, { u"rg", u"grep", u"find" });
}

bool mayHoldViewerWord(const QString &lower)
{
    return containsAny(lower, { u"cat", u"sed", u"head", u"tail" });
}

} // namespace

std::optional<QString> searchCommandSummary(const QString &command)
{
    return searchSummaryOfTokens(commandArgumentTokens(command));
}

std::optional<QString> readCommandSummary(const QString &command)
{
    return readSummaryOfTokens(commandArgumentTokens(command));
}

std::optional<QString> commandSummary(const QString &command)
{
    const std::optional<QString> display = RunTimelineText::displayTerminalCommand(command);
    if (!display)
        return std::nullopt;
    const QString lower = display->toLower();
    if (lower.contains(u"apply_patch"))
        return u"Editing files"_s;
    const bool search = mayHoldSearchWord(lower);
    // The display form loses nothing but white space, unless it was cut short.
    const bool viewer = mayHoldViewerWord(display->endsWith("..."_L1) ? command.toLower() : lower);
    const QStringList tokens = search || viewer ? commandArgumentTokens(*display) : QStringList();
    if (search) {
        if (auto summary = searchSummaryOfTokens(tokens))
            return summary;
    }
    if (viewer) {
        if (const auto name = MessageText::summarizeShellCommand(command))
            return "Reading "_L1 + *name;
        if (auto read = readSummaryOfTokens(tokens))
            return read;
    }
    const QString padded = u' ' + lower + u' ';
    if (containsAny(padded, { u" rg ", u" grep ", u" find " }))
        return u"Searching project"_s;
    if (containsAny(padded, { u" cat ", u" sed ", u" head ", u" tail " }))
        return u"Reading files"_s;
    if (lower.contains(u"xcodebuild"))
        return u"Background terminal finished with xcodebuild"_s;
    if (containsAny(lower, { u"git status", u"git diff", u"git log" }))
        return u"Background terminal finished with git"_s;
    return u"Background terminal finished with command"_s;
}

std::optional<EditedSummary> parseEditedSummary(const QString &text)
{
    if (!text.contains(u'+'))
        return std::nullopt;
    static const QRegularExpression edited(
        u"(?i)\\bedited\\s+(.+?)\\s+\\+(\\d+)\\s+-(\\d+)\\s*$"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = edited.match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() < 3)
        return std::nullopt;
    const QString path = match.captured(1).trimmed();
    if (path.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 additions = match.capturedView(2).toLongLong(&ok);
    if (!ok)
        additions = 0;
    qint64 deletions = match.capturedView(3).toLongLong(&ok);
    if (!ok)
        deletions = 0;
    const QString name = PathText::lastPathComponent(path);
    return EditedSummary{ name.isEmpty() ? path : name, additions, deletions };
}

std::optional<QString> normalizeMilestoneText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u"Subagent "))
        return t;
    if (t.startsWith(u'[')) {
        if (const qsizetype close = t.indexOf(u']'); close >= 0) {
            t = t.sliced(close + 1).trimmed();
            if (t.isEmpty())
                return std::nullopt;
        }
    }
    return RunTimelineText::withTrimmedLowerCase(t, [&](QStringView l) -> std::optional<QString> {
        if (l.contains(u"thinking"))
            return u"Thinking"_s;
        if (l.contains(u"reading"))
            return t;
        if (l.contains(u"editing") || l.contains(u"edited ")) {
            if (t.startsWith(u"Editing /") || t.startsWith(u"Editing ~/")) {
                const QString name = PathText::lastPathComponent(t.sliced(8));
                return name.isEmpty() ? t : "Editing "_L1 + name;
            }
            return t;
        }
        if (containsAny(l, { u"search", u"explor", u"running" }) || l.startsWith(u"ran "))
            return t;
        if (l.contains(u"validat") || l.contains(u"result"))
            return startsWithAny(l, { u"validating ", u"verifying " }) ? t : u"Validating"_s;
        if (l.contains(u"summariz"))
            return l == "summarizing"_L1 ? u"Summarizing"_s : t;
        if (l.contains(u"verif"))
            return l.startsWith(u"verifying ") ? t : u"Validating"_s;
        if (l.contains(u"testing") || l.contains(u"building"))
            return t;
        if (l == "direct"_L1 || l == "tool_use"_L1 || startsWithAny(l, { u"toolu_", u".bold", u".semibold" })
            || l.contains(u"\\.bold") || l.contains(u"\\.semibold"))
            return std::nullopt;
        if (t.startsWith(u'/'))
            return t.contains(u' ') ? std::optional(t) : std::nullopt;
        return t;
    });
}

bool isSubagentCoordinationText(const QString &text)
{
    return !text.startsWith(u"Subagent ") && RunTimelineText::isParallelSubagentChatter(text);
}

bool isTimelineMilestoneText(const QString &text)
{
    if (text.startsWith(u"Subagent ") || RunTimelineText::isLivePhaseText(text))
        return true;
    static constexpr auto steps
        = std::to_array<QStringView>({ u"background terminal finished with ", u"running command", u"detected an error",
            u"validating", u"verifying", u"running ", u"ran ", u"summarizing", u"waiting for approval: " });
    const QStringView trimmed = QStringView(text).trimmed();
    if (std::any_of(
            steps.begin(), steps.end(), [&](QStringView p) { return trimmed.startsWith(p, Qt::CaseInsensitive); }))
        return true;
    return RunTimelineText::readingTarget(text) || RunTimelineText::searchedForText(text)
        || RunTimelineText::parseExplorationSummary(text) || RunTimelineText::editingFileName(text)
        || parseEditedSummary(text);
}

} // namespace CommandSummaries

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

bool startsWithAny(const QString &text, std::initializer_list<QLatin1StringView> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QLatin1StringView p) { return text.startsWith(p); });
}

bool containsAny(const QString &text, std::initializer_list<QLatin1StringView> needles)
{
    return std::any_of(needles.begin(), needles.end(), [&](QLatin1StringView n) { return text.contains(n); });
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

std::optional<QString> searchCommandSummary(const QString &command)
{
    const QStringList tokens = commandArgumentTokens(command);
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

std::optional<QString> readCommandSummary(const QString &command)
{
    const QStringList tokens = commandArgumentTokens(command);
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

std::optional<QString> commandSummary(const QString &command)
{
    const std::optional<QString> display = RunTimelineText::displayTerminalCommand(command);
    if (!display)
        return std::nullopt;
    const QString lower = display->toLower();
    if (lower.contains("apply_patch"_L1))
        return u"Editing files"_s;
    if (auto search = searchCommandSummary(*display))
        return search;
    if (const auto name = MessageText::summarizeShellCommand(command))
        return "Reading "_L1 + *name;
    if (auto read = readCommandSummary(*display))
        return read;
    const QString padded = u' ' + lower + u' ';
    if (containsAny(padded, { " rg "_L1, " grep "_L1, " find "_L1 }))
        return u"Searching project"_s;
    if (containsAny(padded, { " cat "_L1, " sed "_L1, " head "_L1, " tail "_L1 }))
        return u"Reading files"_s;
    if (lower.contains("xcodebuild"_L1))
        return u"Background terminal finished with xcodebuild"_s;
    if (containsAny(lower, { "git status"_L1, "git diff"_L1, "git log"_L1 }))
        return u"Background terminal finished with git"_s;
    return u"Background terminal finished with command"_s;
}

std::optional<EditedSummary> parseEditedSummary(const QString &text)
{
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
    if (t.startsWith("Subagent "_L1))
        return t;
    if (t.startsWith(u'[')) {
        if (const qsizetype close = t.indexOf(u']'); close >= 0) {
            t = t.sliced(close + 1).trimmed();
            if (t.isEmpty())
                return std::nullopt;
        }
    }
    const QString l = t.toLower();
    if (l.contains("thinking"_L1))
        return u"Thinking"_s;
    if (l.contains("reading"_L1))
        return t;
    if (l.contains("editing"_L1) || l.contains("edited "_L1)) {
        if (t.startsWith("Editing /"_L1) || t.startsWith("Editing ~/"_L1)) {
            const QString name = PathText::lastPathComponent(t.sliced(8));
            return name.isEmpty() ? t : "Editing "_L1 + name;
        }
        return t;
    }
    if (containsAny(l, { "search"_L1, "explor"_L1, "running"_L1 }) || l.startsWith("ran "_L1))
        return t;
    if (l.contains("validat"_L1) || l.contains("result"_L1))
        return startsWithAny(l, { "validating "_L1, "verifying "_L1 }) ? t : u"Validating"_s;
    if (l.contains("summariz"_L1))
        return l == "summarizing"_L1 ? u"Summarizing"_s : t;
    if (l.contains("verif"_L1))
        return l.startsWith("verifying "_L1) ? t : u"Validating"_s;
    if (l.contains("testing"_L1) || l.contains("building"_L1))
        return t;
    if (l == "direct"_L1 || l == "tool_use"_L1 || startsWithAny(l, { "toolu_"_L1, ".bold"_L1, ".semibold"_L1 })
        || l.contains("\\.bold"_L1) || l.contains("\\.semibold"_L1))
        return std::nullopt;
    if (t.startsWith(u'/'))
        return t.contains(u' ') ? std::optional(t) : std::nullopt;
    return t;
}

bool isSubagentCoordinationText(const QString &text)
{
    return !text.startsWith("Subagent "_L1) && RunTimelineText::isParallelSubagentChatter(text);
}

bool isTimelineMilestoneText(const QString &text)
{
    if (text.startsWith("Subagent "_L1) || RunTimelineText::isLivePhaseText(text))
        return true;
    if (RunTimelineText::readingTarget(text) || RunTimelineText::searchedForText(text)
        || RunTimelineText::parseExplorationSummary(text) || RunTimelineText::editingFileName(text)
        || parseEditedSummary(text))
        return true;
    return startsWithAny(text.trimmed().toLower(),
        { "background terminal finished with "_L1, "running command"_L1, "detected an error"_L1, "validating"_L1,
            "verifying"_L1, "running "_L1, "ran "_L1, "summarizing"_L1 });
}

} // namespace CommandSummaries

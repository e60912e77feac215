#include "runs/run_timeline_text.h"

#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace RunTimelineText {

namespace {

QString loweredTrimmed(QStringView text)
{
    return text.trimmed().toString().toLower();
}

template <size_t N> bool startsWithAny(QStringView text, const std::array<QLatin1StringView, N> &prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QLatin1StringView p) { return text.startsWith(p); });
}

template <size_t N> bool containsAny(QStringView text, const std::array<QLatin1StringView, N> &needles)
{
    return std::any_of(needles.begin(), needles.end(), [&](QLatin1StringView n) { return text.contains(n); });
}

template <size_t N> bool equalsAny(QStringView text, const std::array<QLatin1StringView, N> &words)
{
    return std::any_of(words.begin(), words.end(), [&](QLatin1StringView w) { return text == w; });
}

constexpr std::array timelinePhaseWords{
    "thinking"_L1,
    "reading"_L1,
    "editing"_L1,
    "searching"_L1,
    "running"_L1,
    "validating"_L1,
    "summarizing"_L1,
    "detected an error"_L1,
};

constexpr std::array timelineActivityPrefixes{
    "explored "_L1,
    "edited "_L1,
    "editing "_L1,
    "background terminal finished with "_L1,
    "running command for "_L1,
    "running "_L1,
    "ran "_L1,
    "read "_L1,
    "reading "_L1,
    "searched for "_L1,
    "searching "_L1,
    "validating "_L1,
    "verifying "_L1,
    "summarizing "_L1,
};

QList<QStringView> words(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool white = i == text.size() || PlainText::isWhiteSpace(text[i]);
        if (white && start >= 0) {
            result.append(text.sliced(start, i - start));
            start = -1;
        } else if (!white && start < 0) {
            start = i;
        }
    }
    return result;
}

} // namespace

bool isLivePhaseText(QStringView text)
{
    static constexpr std::array phases{
        "thinking"_L1,
        "running"_L1,
        "reading"_L1,
        "editing"_L1,
        "searching"_L1,
        "validating"_L1,
        "summarizing"_L1,
        "exploring"_L1,
    };
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() < 7 || trimmed.size() > 11)
        return false;
    return equalsAny(trimmed.toString().toLower(), phases);
}

bool isNarrativeTimelineText(QStringView text)
{
    const QString lower = loweredTrimmed(text);
    return !lower.isEmpty() && !equalsAny(lower, timelinePhaseWords) && !startsWithAny(lower, timelineActivityPrefixes);
}

bool isSummarizingPhaseText(QStringView text)
{
    const QString lower = loweredTrimmed(text);
    return lower == "summarizing"_L1 || lower.startsWith("summarizing "_L1);
}

bool isParallelSubagentChatter(QStringView text)
{
    const QString t = loweredTrimmed(text);
    if (t.isEmpty())
        return false;
    if (t.contains("<task-notification>"_L1))
        return true;
    if (t.contains("parallel"_L1) && t.contains("agent"_L1))
        return true;
    if (t.contains("waiting on"_L1) && (t.contains("agent"_L1) || t.contains(".md"_L1)))
        return true;
    if (containsAny(t, std::array{ "both agents"_L1, "both tasks"_L1, "both done"_L1 }))
        return true;
    return startsWithAny(t, std::array{ "agent 1:"_L1, "agent 2:"_L1, "agent 3:"_L1 });
}

std::optional<RunTimeline::ExplorationSummary> parseExplorationSummary(QStringView text)
{
    const QList<QStringView> parts = words(text);
    if (parts.size() != 3)
        return std::nullopt;
    RunTimeline::ExplorationSummary summary;
    if (parts[0].compare("exploring"_L1, Qt::CaseInsensitive) == 0)
        summary.isLive = true;
    else if (parts[0].compare("explored"_L1, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    bool ok = false;
    summary.count = parts[1].toLongLong(&ok, 10);
    if (!ok || summary.count <= 0)
        return std::nullopt;
    const QString noun = parts[2].toString().toLower();
    if (noun == "file"_L1 || noun == "files"_L1)
        summary.kind = RunTimeline::GroupKind::File;
    else if (noun == "search"_L1 || noun == "searches"_L1)
        summary.kind = RunTimeline::GroupKind::Search;
    else
        return std::nullopt;
    return summary;
}

std::optional<QString> readingTarget(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith("reading "_L1, Qt::CaseInsensitive))
        return std::nullopt;
    QString target = t.sliced(8).trimmed();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<QString> searchedForText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith("searching "_L1, Qt::CaseInsensitive)) {
        const QString query = t.sliced(10).trimmed();
        if (query.isEmpty())
            return std::nullopt;
        return "Searched for "_L1 + query;
    }
    if (t.startsWith("searched for "_L1, Qt::CaseInsensitive))
        return t;
    return std::nullopt;
}

std::optional<QString> editingFileName(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith("Editing "_L1))
        return std::nullopt;
    const QString rest = t.sliced(8).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return RunTimeline::fileNameOrPath(rest);
}

std::optional<RunLog::EditedLogLine> parseEditedSummaryLine(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith("Edited"_L1))
        return std::nullopt;
    return RunLog::parseEditedLogLine(t);
}

std::optional<QString> milestoneDisplayText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u'[')) {
        if (const qsizetype close = t.indexOf(u']'); close >= 0)
            t = t.sliced(close + 1).trimmed();
    }
    if (t.isEmpty())
        return std::nullopt;
    const QString l = t.toLower();
    if (l.contains("thinking"_L1))
        return u"Thinking"_s;
    if (containsAny(l, std::array{ "reading"_L1, "editing"_L1, "edited "_L1, "search"_L1, "explor"_L1, "running"_L1 })
        || l.startsWith("ran "_L1))
        return t;
    if (l.contains("validat"_L1) || l.contains("result"_L1))
        return u"Validating"_s;
    if (l.contains("summariz"_L1))
        return u"Summarizing"_s;
    if (l == "direct"_L1 || l == "tool_use"_L1
        || startsWithAny(l, std::array{ "toolu_"_L1, ".bold"_L1, ".semibold"_L1 }) || l.contains("\\.bold"_L1)
        || l.contains("\\.semibold"_L1))
        return std::nullopt;
    if (t.startsWith(u'/') && !t.contains(u' '))
        return std::nullopt;
    return t;
}

std::optional<QString> commandDisplayText(const QString &text)
{
    const std::optional<QString> display = displayTerminalCommand(text);
    if (!display)
        return std::nullopt;
    const QString l = display->toLower();
    if (l.contains("apply_patch"_L1))
        return u"Edited files"_s;
    if (containsAny(l, std::array{ "rg "_L1, "grep "_L1, "find "_L1 }))
        return u"Searching project"_s;
    if (containsAny(l, std::array{ "cat "_L1, "sed "_L1, "head "_L1, "tail "_L1 })) {
        if (const std::optional<QString> file = MessageText::summarizeShellCommand(text))
            return "Reading "_L1 + *file;
        return u"Reading files"_s;
    }
    return u"Ran terminal command"_s;
}

bool isTerminalActivityText(QStringView text)
{
    return startsWithAny(
        loweredTrimmed(text), std::array{ "background terminal finished with "_L1, "running command"_L1, "ran "_L1 });
}

std::optional<QString> displayTerminalCommand(const QString &text)
{
    const QString oneLine = PlainText::collapseWhitespace(text).trimmed();
    if (oneLine.isEmpty())
        return std::nullopt;
    const QString lower = oneLine.toLower();
    if (lower.contains("claude"_L1) && lower.contains("--output-format"_L1) && lower.contains("--permission-mode"_L1))
        return std::nullopt;
    if (lower.contains("apply_patch"_L1))
        return u"apply_patch (editing files)"_s;
    if (oneLine.size() < 131 || VisibleCharacters::count(oneLine) < 131)
        return oneLine;
    return VisibleCharacters::prefix(oneLine, 127) + "..."_L1;
}

bool isNarrationOpener(QStringView paragraph)
{
    static constexpr std::array openers{
        "let me "_L1,
        "now let me "_L1,
        "now i "_L1,
        "first i'll "_L1,
        "next i'll "_L1,
        "understood"_L1,
        "i understand"_L1,
        "makes sense"_L1,
        "i'll "_L1,
        "i will "_L1,
        "i'm "_L1,
        "i have "_L1,
        "i've "_L1,
        "let's "_L1,
    };
    const QString t = loweredTrimmed(paragraph);
    return !t.isEmpty() && (startsWithAny(t, openers) || t.startsWith(u"i\u2019m "));
}

} // namespace RunTimelineText

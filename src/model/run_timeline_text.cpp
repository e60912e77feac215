#include "model/run_timeline_text.h"

#include "model/message_text.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace RunTimelineText {

namespace {

// The phrase tables are lower-case ASCII, so comparing without regard to case is comparing the
// lower-cased text, without making a lower-cased copy of every log line.
constexpr Qt::CaseSensitivity anyCase = Qt::CaseInsensitive;

template <size_t N>
bool startsWithAny(
    QStringView text, const std::array<QStringView, N> &prefixes, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QStringView p) { return text.startsWith(p, cs); });
}

template <size_t N>
bool containsAny(
    QStringView text, const std::array<QStringView, N> &needles, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return std::any_of(needles.begin(), needles.end(), [&](QStringView n) { return text.contains(n, cs); });
}

template <size_t N> bool equalsAnyIgnoringCase(QStringView text, const std::array<QStringView, N> &words)
{
    return std::any_of(words.begin(), words.end(), [&](QStringView w) { return text.compare(w, anyCase) == 0; });
}

constexpr auto timelinePhaseWords = std::to_array<QStringView>({
    u"thinking",
    u"reading",
    u"editing",
    u"searching",
    u"running",
    u"validating",
    u"summarizing",
    u"detected an error",
});

constexpr auto timelineActivityPrefixes = std::to_array<QStringView>({
    u"explored ",
    u"edited ",
    u"editing ",
    u"background terminal finished with ",
    u"running command for ",
    u"running ",
    u"ran ",
    u"read ",
    u"reading ",
    u"searched for ",
    u"searching ",
    u"validating ",
    u"verifying ",
    u"summarizing ",
    u"waiting for approval: ",
    u"spawned ",
});

// Whether the text is already its one-line form: no white space but single blanks between words.
bool isOneLine(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ') {
            if (i == 0 || i + 1 == text.size() || text[i + 1] == u' ')
                return false;
        } else if (PlainText::isWhiteSpace(c)) {
            return false;
        }
    }
    return true;
}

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
    static constexpr auto phases = std::to_array<QStringView>({
        u"thinking",
        u"running",
        u"reading",
        u"editing",
        u"searching",
        u"validating",
        u"summarizing",
        u"exploring",
    });
    const QStringView trimmed = text.trimmed();
    return trimmed.size() >= 7 && trimmed.size() <= 11 && equalsAnyIgnoringCase(trimmed, phases);
}

bool isNarrativeTimelineText(QStringView text)
{
    const QStringView t = text.trimmed();
    return !t.isEmpty() && !equalsAnyIgnoringCase(t, timelinePhaseWords)
        && !startsWithAny(t, timelineActivityPrefixes, anyCase);
}

bool isSummarizingPhaseText(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.compare("summarizing"_L1, anyCase) == 0 || t.startsWith(u"summarizing ", anyCase);
}

bool isParallelSubagentChatter(QStringView text)
{
    // Several searches: lower-casing once is cheaper than searching without regard to case.
    return withTrimmedLowerCase(text, [](QStringView t) {
        if (t.isEmpty())
            return false;
        if (t.contains(u"<task-notification>"))
            return true;
        const bool agent = t.contains(u"agent");
        if (agent && t.contains(u"parallel"))
            return true;
        if (t.contains(u"waiting on") && (agent || t.contains(u".md")))
            return true;
        if (containsAny(t, std::to_array<QStringView>({ u"both agents", u"both tasks", u"both done" })))
            return true;
        return startsWithAny(t, std::to_array<QStringView>({ u"agent 1:", u"agent 2:", u"agent 3:" }));
    });
}

std::optional<RunTimeline::ExplorationSummary> parseExplorationSummary(QStringView text)
{
    if (!text.trimmed().startsWith(u"explor", anyCase))
        return std::nullopt;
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
    if (!t.startsWith(u"reading ", Qt::CaseInsensitive))
        return std::nullopt;
    QString target = t.sliced(8).trimmed();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<QString> searchedForText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u"searching ", Qt::CaseInsensitive)) {
        const QString query = t.sliced(10).trimmed();
        if (query.isEmpty())
            return std::nullopt;
        return "Searched for "_L1 + query;
    }
    if (t.startsWith(u"searched for ", Qt::CaseInsensitive))
        return t;
    return std::nullopt;
}

std::optional<QString> editingFileName(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(u"Editing "))
        return std::nullopt;
    const QString rest = t.sliced(8).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return RunTimeline::fileNameOrPath(rest);
}

std::optional<RunLog::EditedLogLine> parseEditedSummaryLine(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(u"Edited"))
        return std::nullopt;
    return RunLog::parseEditedLogLine(t);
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
    return withTrimmedLowerCase(t, [&](QStringView l) -> std::optional<QString> {
        if (l.contains(u"thinking"))
            return u"Thinking"_s;
        if (l.contains(u"reading"))
            return t;
        if (containsAny(l, std::to_array<QStringView>({ u"editing", u"edited ", u"search", u"explor", u"running" }))
            || l.startsWith(u"ran "))
            return t;
        if (l.contains(u"validat") || l.contains(u"result"))
            return startsWithAny(l, std::to_array<QStringView>({ u"validating ", u"verifying " })) ? t
                                                                                                   : u"Validating"_s;
        if (l.contains(u"summariz"))
            return l == "summarizing"_L1 ? u"Summarizing"_s : t;
        if (l.contains(u"verif"))
            return l.startsWith(u"verifying ") ? t : u"Validating"_s;
        if (l.contains(u"testing") || l.contains(u"building"))
            return t;
        if (l == "direct"_L1 || l == "tool_use"_L1
            || startsWithAny(l, std::to_array<QStringView>({ u"toolu_", u".bold", u".semibold" }))
            || l.contains(u"\\.bold") || l.contains(u"\\.semibold"))
            return std::nullopt;
        if (t.startsWith(u'/'))
            return t.contains(u' ') ? std::optional(t) : std::nullopt;
        return t;
    });
}

bool isSubagentCoordinationText(const QString &text)
{
    return !text.startsWith(u"Subagent ") && isParallelSubagentChatter(text);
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

QStringList commandArgumentTokens(const QString &command)
{
    return MessageText::splitShellWords(command);
}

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
    // The command's own name is no file it reads.
    for (qsizetype i = tokens.size() - 1; i >= 1; --i) {
        if (const auto name = readTargetFileName(tokens[i]))
            return "Read "_L1 + *name;
    }
    return std::nullopt;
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

std::optional<QString> commandDisplayText(const QString &text)
{
    const std::optional<QString> display = displayTerminalCommand(text);
    if (!display)
        return std::nullopt;
    const QString lower = display->toLower();
    if (lower.contains(u"apply_patch"))
        return u"Editing files"_s;
    // Cheap tests on the lower-cased text before it is split into words: a search or viewing
    // command word cannot be among the words unless its name is in the text.
    const bool search = containsAny(lower, std::to_array<QStringView>({ u"rg", u"grep", u"find" }));
    // The display form loses nothing but white space, unless it was cut short.
    const bool viewer = containsAny(display->endsWith("..."_L1) ? text.toLower() : lower,
        std::to_array<QStringView>({ u"cat", u"sed", u"head", u"tail" }));
    const QStringList tokens = search || viewer ? commandArgumentTokens(*display) : QStringList();
    if (search) {
        if (auto summary = searchSummaryOfTokens(tokens))
            return summary;
    }
    if (viewer) {
        if (const auto name = MessageText::summarizeShellCommand(text))
            return "Reading "_L1 + *name;
        if (auto read = readSummaryOfTokens(tokens))
            return read;
    }
    const QString padded = u' ' + lower + u' ';
    if (containsAny(padded, std::to_array<QStringView>({ u" rg ", u" grep ", u" find " })))
        return u"Searching project"_s;
    if (containsAny(padded, std::to_array<QStringView>({ u" cat ", u" sed ", u" head ", u" tail " })))
        return u"Reading files"_s;
    if (lower.contains(u"xcodebuild"))
        return u"Background terminal finished with xcodebuild"_s;
    if (containsAny(lower, std::to_array<QStringView>({ u"git status", u"git diff", u"git log" })))
        return u"Background terminal finished with git"_s;
    return u"Background terminal finished with command"_s;
}

bool isTerminalActivityText(QStringView text)
{
    return startsWithAny(text.trimmed(),
        std::to_array<QStringView>({ u"background terminal finished with ", u"running command", u"ran " }), anyCase);
}

std::optional<QString> endedCommandLine(const QString &text)
{
    static constexpr std::array endings{
        std::pair{ awaitingApprovalPrefix, QLatin1StringView("Stopped before it ran: ") },
        std::pair{ QLatin1StringView("Running "), QLatin1StringView("Stopped: ") },
    };
    for (const auto &[line, ended] : endings) {
        if (text.startsWith(line))
            return ended + text.sliced(line.size());
    }
    return std::nullopt;
}

bool isAllowedCommandLine(QStringView text)
{
    return text.startsWith(u"Allowed and ran: ");
}

std::optional<QString> displayTerminalCommand(const QString &text)
{
    const QString oneLine = isOneLine(text) ? text : PlainText::collapseWhitespace(text).trimmed();
    if (oneLine.isEmpty())
        return std::nullopt;
    const QString lower = oneLine.toLower();
    if (lower.contains(u"claude") && lower.contains(u"--output-format") && lower.contains(u"--permission-mode"))
        return std::nullopt;
    if (lower.contains(u"apply_patch"))
        return u"apply_patch (editing files)"_s;
    if (oneLine.size() < 131 || VisibleCharacters::count(oneLine) < 131)
        return oneLine;
    return VisibleCharacters::prefix(oneLine, 127) + "..."_L1;
}

bool isNarrationOpener(QStringView paragraph)
{
    static constexpr auto openers = std::to_array<QStringView>({
        u"let me ",
        u"now let me ",
        u"now i ",
        u"first i'll ",
        u"next i'll ",
        u"understood",
        u"i understand",
        u"makes sense",
        u"i'll ",
        u"i will ",
        u"i'm ",
        u"i have ",
        u"i've ",
        u"let's ",
    });
    const QStringView t = paragraph.trimmed();
    return !t.isEmpty() && (startsWithAny(t, openers, anyCase) || t.startsWith(u"i\u2019m ", anyCase));
}

QString filesChangedText(qint64 count)
{
    return count == 1 ? u"1 file changed"_s : QString::number(count) + " files changed"_L1;
}

} // namespace RunTimelineText

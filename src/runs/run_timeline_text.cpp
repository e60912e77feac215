#include "runs/run_timeline_text.h"

#include "model/message_text.h"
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
    if (l.contains(u"thinking"))
        return u"Thinking"_s;
    if (containsAny(
            l, std::to_array<QStringView>({ u"reading", u"editing", u"edited ", u"search", u"explor", u"running" }))
        || l.startsWith(u"ran "))
        return t;
    if (l.contains(u"validat") || l.contains(u"result"))
        return u"Validating"_s;
    if (l.contains(u"summariz"))
        return u"Summarizing"_s;
    if (l == "direct"_L1 || l == "tool_use"_L1
        || startsWithAny(l, std::to_array<QStringView>({ u"toolu_", u".bold", u".semibold" })) || l.contains(u"\\.bold")
        || l.contains(u"\\.semibold"))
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
    if (l.contains(u"apply_patch"))
        return u"Edited files"_s;
    if (containsAny(l, std::to_array<QStringView>({ u"rg ", u"grep ", u"find " })))
        return u"Searching project"_s;
    if (containsAny(l, std::to_array<QStringView>({ u"cat ", u"sed ", u"head ", u"tail " }))) {
        if (const std::optional<QString> file = MessageText::summarizeShellCommand(text))
            return "Reading "_L1 + *file;
        return u"Reading files"_s;
    }
    return u"Ran terminal command"_s;
}

bool isTerminalActivityText(QStringView text)
{
    return startsWithAny(text.trimmed(),
        std::to_array<QStringView>({ u"background terminal finished with ", u"running command", u"ran " }), anyCase);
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

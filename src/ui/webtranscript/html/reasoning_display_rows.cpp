#include "ui/webtranscript/html/reasoning_display_rows.h"

#include "model/run_timeline_records.h"
#include "model/run_timeline_rows.h"
#include "model/run_timeline_text.h"
#include "model/timeline_text.h"
#include "ui/webtranscript/html/timeline_inline_html.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ReasoningDisplayRows {

namespace {

bool startsWithAny(const QString &text, std::initializer_list<QLatin1StringView> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QLatin1StringView p) { return text.startsWith(p); });
}

QStringList wordsOf(const QString &lower)
{
    QStringList words;
    QString word;
    for (const QChar c : lower) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

} // namespace

bool containsWordWithStem(const QList<QLatin1StringView> &stems, const QStringList &words)
{
    for (const QString &word : words) {
        for (const QLatin1StringView stem : stems) {
            if (word.startsWith(stem))
                return true;
        }
    }
    return false;
}

QString reasoningSymbolName(const QString &text, bool isError)
{
    if (isError)
        return u"exclamationmark.triangle"_s;
    const QString l = text.trimmed().toLower();
    if (startsWithAny(
            l, { "background terminal finished with "_L1, "running command"_L1, "ran "_L1, "allowed and ran: "_L1 }))
        return u"terminal"_s;
    if (startsWithAny(l, { "read "_L1, "reading "_L1, "looked at "_L1 }))
        return u"book.closed"_s;
    if (startsWithAny(l, { "searched for "_L1, "searching "_L1 }))
        return u"magnifyingglass"_s;
    if (startsWithAny(l, { "explored "_L1, "exploring "_L1 }))
        return u"map"_s;
    if (startsWithAny(l, { "edited "_L1, "editing "_L1 }))
        return u"pencil"_s;
    if (l.startsWith("running "_L1))
        return u"terminal"_s;
    if (startsWithAny(l, { "validating "_L1, "verifying "_L1 }))
        return u"checkmark.seal"_s;
    if (l.startsWith("summarizing "_L1))
        return u"text.alignleft"_s;
    if (l.startsWith("spawned "_L1))
        return u"person.2"_s;
    if (l == "thinking"_L1 || l.startsWith("thinking "_L1))
        return u"brain"_s;

    static const struct {
        QList<QLatin1StringView> stems;
        QList<QLatin1StringView> phrases;
        QLatin1StringView symbol;
    } wordRules[] = {
        { { "edit"_L1, "implement"_L1, "patch"_L1, "refactor"_L1, "updat"_L1, "chang"_L1, "fix"_L1 }, {}, "pencil"_L1 },
        { { "build"_L1, "compil"_L1, "xcodebuild"_L1 }, {}, "hammer"_L1 },
        { { "validat"_L1, "verif"_L1, "test"_L1, "check"_L1 }, {}, "checkmark.seal"_L1 },
        { { "explor"_L1, "inspect"_L1, "investigat"_L1, "trace"_L1, "narrow"_L1, "review"_L1 }, {}, "map"_L1 },
        { { "search"_L1, "find"_L1, "locat"_L1 }, {}, "magnifyingglass"_L1 },
        { { "read"_L1, "open"_L1 }, { "look at"_L1 }, "doc.text.magnifyingglass"_L1 },
        { { "browser"_L1, "website"_L1 }, { "web page"_L1 }, "globe"_L1 },
        { { "terminal"_L1, "command"_L1, "shell"_L1 }, {}, "terminal"_L1 },
        { { "wait"_L1, "pending"_L1 }, {}, "clock"_L1 },
        { { "summar"_L1 }, { "final response"_L1, "final message"_L1 }, "text.alignleft"_L1 },
        { { "think"_L1, "reason"_L1 }, {}, "brain"_L1 },
    };
    const QStringList words = wordsOf(l);
    for (const auto &rule : wordRules) {
        if (containsWordWithStem(rule.stems, words)
            || std::any_of(
                rule.phrases.begin(), rule.phrases.end(), [&](QLatin1StringView p) { return l.contains(p); }))
            return rule.symbol;
    }
    return u"text.bubble"_s;
}

void orderReasoningRows(QList<WebRunReasoningDisplayRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.timestamp != b.timestamp)
            return a.timestamp < b.timestamp;
        return a.logPosition < b.logPosition;
    });
}

QList<WebRunReasoningDisplayRow> buildReasoningDisplayRows(
    const AgentRunRecord &run, bool isLive, const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents)
{
    const QList<RunTimeline::TimelineRow> rows = RunTimelineRows::buildTimelineRows(
        run, isLive, RunTimeline::spawnPoints(spawnedSubagents), RunTimelineRows::Extent::All);
    const QString summaryKey = TimelineText::timelineDedupKey(run.finalSummary);

    QList<std::pair<qsizetype, const AgentRunLogEntry *>> narration;
    QSet<QString> narrationKeys;
    for (qsizetype position = 0; position < run.logEntries.size(); ++position) {
        const AgentRunLogEntry &entry = run.logEntries[position];
        if (entry.kind != AgentRunLogKind::AssistantText)
            continue;
        narration.append({ position, &entry });
        narrationKeys.insert(TimelineText::timelineDedupKey(entry.text));
        narrationKeys.insert(TimelineText::timelineDedupKey(entry.detailText.value_or(entry.text)));
    }

    QList<WebRunReasoningDisplayRow> result;
    for (qsizetype p = 0; p < rows.size(); ++p) {
        const RunTimeline::TimelineRow &row = rows[p];
        const QString key = TimelineText::timelineDedupKey(row.text);
        if (narrationKeys.contains(key) || (!summaryKey.isEmpty() && key == summaryKey))
            continue;
        WebRunReasoningDisplayRow step;
        step.id
            = run.runID + "|action|"_L1 + RunTimeline::secondsSince1970Text(row.timestamp) + u'|' + QString::number(p);
        step.text = TimelineInlineHtml::shownRowText(row.text);
        step.details = row.details + row.terminalCommands;
        step.isError = row.isError;
        step.isLive = row.isLiveGroup;
        if (!RunTimelineText::isNarrativeTimelineText(row.text))
            step.symbolName = reasoningSymbolName(row.text, row.isError);
        step.timestamp = row.timestamp;
        step.logPosition = row.logPosition;
        if (row.spawnedIndex)
            step.subagent = spawnedSubagents.at(*row.spawnedIndex);
        result.append(std::move(step));
    }

    QSet<QString> seen;
    for (const auto &[position, entry] : std::as_const(narration)) {
        const QString text = entry->detailText.value_or(entry->text).trimmed();
        const QString key = TimelineText::timelineDedupKey(text);
        if (key.isEmpty() || seen.contains(key) || (!summaryKey.isEmpty() && key == summaryKey))
            continue;
        seen.insert(key);
        WebRunReasoningDisplayRow row;
        row.id = run.runID + "|reasoning|"_L1 + entry->id;
        row.text = text;
        row.isLive = isLive && entry->id == narration.constLast().second->id;
        row.timestamp = entry->timestamp;
        row.logPosition = position;
        result.append(std::move(row));
    }
    orderReasoningRows(result);
    return result;
}

} // namespace ReasoningDisplayRows

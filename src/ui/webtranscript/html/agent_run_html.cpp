#include "ui/webtranscript/html/agent_run_html.h"

#include "model/interrupted_run.h"
#include "model/message_text.h"
#include "model/run_timeline_rows.h"
#include "model/run_timeline_text.h"
#include "model/timeline_text.h"
#include "runs/file_reads.h"
#include "ui/webtranscript/html/edit_group_html.h"
#include "ui/webtranscript/html/final_response_text.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/message_row_html.h"
#include "ui/webtranscript/html/reasoning_display_rows.h"
#include "ui/webtranscript/html/shimmer_status_html.h"
#include "ui/webtranscript/html/timeline_inline_html.h"
#include "ui/webtranscript/html/timeline_symbol_html.h"

#include <array>

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace AgentRunHtml {

namespace {

QString textBodyHTML(const QString &text, bool markdownEnabled, bool showImages)
{
    if (markdownEnabled)
        return MessageRowHtml::markdownContentHTML(text, showImages);
    return "<div class=\"plain-text\">"_L1 + escapeHTML(text) + "</div>"_L1;
}

QString planCardHTML(
    const AgentRunRecord &record, const QString &planText, bool isLive, bool markdownEnabled, bool showImages)
{
    const QString body = textBodyHTML(planText, markdownEnabled, showImages);
    const QLatin1StringView header{ "<div class=\"plan-card\">\n  <div class=\"plan-card-header\"><span "
                                    "class=\"plan-badge\">Plan</span></div>\n  <div class=\"plan-card-body\">" };
    if (isLive || planText.size() < longPlanUnits)
        return header + body + "</div>\n</div>"_L1;
    const QString id = "plan-"_L1 + QString::number(quint64(qHash(record.runID)));
    return header + "\n    <input type=\"checkbox\" class=\"plan-long-input\" id=\""_L1 + id
        + "\">\n    <div class=\"plan-long-content\">"_L1 + body
        + "</div>\n    <label class=\"plan-expand-label\" for=\""_L1 + id + "\"></label>\n  </div>\n</div>"_L1;
}

// A disclosure `li` (terminal group or group disclosure) around the item line.
QString disclosureHTML(QLatin1StringView detailsClass, const QString &openMark, const QString &itemLine,
    QLatin1StringView bodyClass, const QString &body)
{
    return "<li class=\"timeline-group\">\n  <details class=\""_L1 + detailsClass + u'"' + openMark
        + ">\n    <summary class=\"timeline-disclosure-summary\">\n      "_L1 + itemLine
        + "\n      <span class=\"timeline-chevron chevron-icon\" aria-hidden=\"true\"></span>\n    </summary>\n    <div class=\""_L1
        + bodyClass + "\">"_L1 + body + "</div>\n  </details>\n</li>"_L1;
}

// Whether a narrative row only repeats lines of the answer shown below it: the run's live narrative
// entry is the answer's text as one line list (cut with "…" when long), which the answer shows in
// full and formatted.
bool repeatsAnswer(const RunTimeline::TimelineRow &row, const QString &answerKey)
{
    if (!RunTimelineRows::isNarrativeRow(row))
        return false;
    QStringView text = QStringView(row.text).trimmed();
    if (text.endsWith(u'\u2026'))
        text.chop(1);
    bool any = false;
    for (const QStringView line : text.tokenize(u'\n')) {
        const QString key = TimelineText::timelineDedupKey(line);
        if (key.isEmpty())
            continue;
        if (!answerKey.contains(key))
            return false;
        any = true;
    }
    return any;
}

} // namespace

QString timelineRowHTML(const RunTimeline::TimelineRow &row,
    const std::optional<WebTranscriptSpawnedSubagent> &subagent, const AgentRunRecord &record, bool open,
    bool showImages)
{
    const bool narrative = RunTimelineRows::isNarrativeRow(row);
    const QLatin1StringView itemClass = row.isError ? "timeline-item error"_L1
        : narrative                                 ? "timeline-item narrative"_L1
                                                    : "timeline-item"_L1;
    const QString symbol = narrative
        ? QString()
        : TimelineSymbolHtml::timelineSymbolHTML(ReasoningDisplayRows::reasoningSymbolName(row.text, row.isError));
    const QString content
        = TimelineInlineHtml::timelineInlineHTML(TimelineInlineHtml::shownRowText(row.text), subagent, showImages);
    const QString openMark = open ? u" open"_s : QString();
    const QString itemLine = "<span class=\""_L1 + itemClass + "\">"_L1 + symbol
        + "<span class=\"timeline-item-content\">"_L1 + content + "</span></span>"_L1;

    if (row.details.isEmpty() && RunTimelineText::isSummarizingPhaseText(row.text))
        return u"<li class=\"timeline-group\">\n  <div class=\"final-message-separator\">\n    <div "
               u"class=\"line\"></div>\n"
               "    <div class=\"label\">Final message</div>\n    <div class=\"line\"></div>\n  </div>\n</li>"_s;
    if (!row.terminalCommands.isEmpty()) {
        QString commands;
        for (const QString &command : row.terminalCommands)
            commands += "<pre class=\"timeline-terminal-command\"><code>"_L1 + escapeHTML(command) + "</code></pre>"_L1;
        return disclosureHTML("timeline-disclosure timeline-terminal-disclosure"_L1, openMark, itemLine,
            "timeline-group-details timeline-terminal-details"_L1, commands);
    }
    if (!row.details.isEmpty()) {
        QString details;
        for (const QString &detail : row.details)
            details += "<div class=\"timeline-detail\">"_L1
                + TimelineInlineHtml::timelineInlineHTML(detail, subagent, showImages) + "</div>"_L1;
        if (row.isLiveGroup)
            return "<li class=\"timeline-group live\">\n  <div class=\""_L1 + itemClass + "\">"_L1 + symbol
                + "<span class=\"timeline-item-content\">"_L1 + content
                + "</span></div>\n  <div class=\"timeline-group-details\">"_L1 + details + "</div>\n</li>"_L1;
        return disclosureHTML("timeline-disclosure"_L1, openMark, itemLine, "timeline-group-details"_L1, details);
    }
    if (const auto &edited = row.edited)
        return EditGroupHtml::editGroupHTML(
            RunTimeline::fileNameOrPath(edited->path), edited->additions, edited->deletions, record);
    return "<li class=\""_L1 + itemClass + "\">"_L1 + symbol + "<span class=\"timeline-item-content\">"_L1 + content
        + "</span></li>"_L1;
}

std::optional<QString> runLiveStatusPhrase(const AgentRunRecord &record, const QList<RunTimeline::TimelineRow> &rows)
{
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->text.startsWith(RunTimelineText::awaitingApprovalPrefix))
            return std::nullopt;
        if (it->details.isEmpty() && RunTimelineText::isNarrativeTimelineText(it->text))
            break;
        if (auto phrase = TimelineInlineHtml::rowActivityPhrase(*it))
            return *phrase;
    }
    // The answer streams since the last step: the agent is writing it, not thinking.
    if (record.currentActivity == AgentActivityLabel::Thinking && RunTimelineRows::hasFinalSummary(record))
        return std::nullopt;
    return title(record.currentActivity);
}

QList<HTMLCommandOutputLine> keyErrorLines(const AgentRunRecord &record)
{
    QList<HTMLCommandOutputLine> lines;
    if (record.status != AgentRunStatus::Failed)
        return lines;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (entry.kind != AgentRunLogKind::Stderr)
            continue;
        const QString text = entry.text.trimmed();
        if (!text.isEmpty() && MessageText::isErrorLine(text))
            lines.append({ text, true });
    }
    if (lines.size() > keyErrorLineLimit)
        lines.remove(0, lines.size() - keyErrorLineLimit);
    return lines;
}

std::optional<QString> fallbackPlanFilePath(bool hasExplicitPath, const AgentRunRecord &record, bool isLive)
{
    if (hasExplicitPath || !isLive || !record.isPlanRun)
        return std::nullopt;
    for (const AgentRunEditedFile &file : record.editedFiles) {
        if (file.path.endsWith(".md"_L1))
            return file.path;
    }
    return std::nullopt;
}

QString resolvedPlanText(const QString &path, const QString &fallback)
{
    if (path.isEmpty())
        return fallback;
    const FileReads::BoundedTextRead read = FileReads::readBoundedTextFile(path, planFileByteLimit);
    if (read.outcome != FileReads::BoundedTextRead::Outcome::Text)
        return fallback;
    const QString text = read.text.trimmed();
    return text.isEmpty() ? fallback : text;
}

RunChangeTotals runChangeTotals(const AgentRunRecord &record)
{
    const AgentRunSummary summary
        = record.fileSummary.files > 0 ? record.fileSummary : AgentRunSummary::fromEditedFiles(record.editedFiles);
    return { summary.files, summary.additions, summary.deletions };
}

QString changesPillHTML(const AgentRunRecord &record)
{
    const RunChangeTotals totals = runChangeTotals(record);
    const QString label = RunTimelineText::filesChangedText(totals.files);
    return "<div class=\"changes-separator\">\n  <span class=\"worked-label changes-pill\" role=\"button\" "
           "tabindex=\"0\" "
           "aria-expanded=\"false\" data-cv-changes=\"1\" data-run-id=\""_L1
        + escapeHTML(record.runID) + "\">\n    <span class=\"changes-pill-label\">"_L1 + escapeHTML(label)
        + "</span>\n    <span class=\"run-file-plus\">+"_L1 + QString::number(std::max<qint64>(0, totals.additions))
        + "</span>\n    <span class=\"run-file-minus\">-"_L1 + QString::number(std::max<qint64>(0, totals.deletions))
        + "</span>\n  </span>\n</div>"_L1;
}

QString agentRunHTML(const AgentRunRecord &record, bool isLive,
    const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents, bool markdownEnabled, bool showImages)
{
    const QList<RunTimeline::TimelineRow> rows = RunTimelineRows::buildTimelineRows(
        record, isLive, RunTimeline::spawnPoints(spawnedSubagents), RunTimelineRows::Extent::Shortened);
    const QString summary = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));
    const bool hasFinalSummary = RunTimelineRows::hasFinalSummary(record);

    // A live run shows the answer it is writing as it arrives, formatted as the finished answer will
    // be; the narrative rows that only repeat it leave the timeline.
    QList<RunTimeline::TimelineRow> visible = RunTimelineRows::visibleTimelineRows(rows, isLive, hasFinalSummary);
    if (isLive && hasFinalSummary) {
        const QString answerKey = TimelineText::timelineDedupKey(summary);
        visible.removeIf([&answerKey](const RunTimeline::TimelineRow &row) { return repeatsAnswer(row, answerKey); });
    }
    QString html = u"<div class=\"run-block\">"_s;
    if (!visible.isEmpty()) {
        html += isLive ? "<ul class=\"timeline-list\" data-cv-soft-exit=\"1\">"_L1 : "<ul class=\"timeline-list\">"_L1;
        for (const RunTimeline::TimelineRow &row : visible) {
            const std::optional<WebTranscriptSpawnedSubagent> subagent
                = row.spawnedIndex ? std::optional(spawnedSubagents.at(*row.spawnedIndex)) : std::nullopt;
            html += timelineRowHTML(row, subagent, record, false, showImages);
        }
        html += "</ul>"_L1;
    }
    const QList<HTMLCommandOutputLine> errorLines = isLive ? QList<HTMLCommandOutputLine>() : keyErrorLines(record);
    const bool mentionsSubagents = TimelineInlineHtml::runMentionsSubagents(record, rows, spawnedSubagents);
    const QString response = summary.isEmpty()
        ? QString()
        : InterruptedRun::answerAboveMark(
            FinalResponseText::assistantResponseText(summary, isLive ? visible : rows, errorLines, mentionsSubagents));

    const std::optional<QString> planSource = record.planFilePath ? std::optional(record.planFilePath->trimmed())
                                                                  : fallbackPlanFilePath(false, record, isLive);
    QString planText;
    if (planSource) {
        planText = resolvedPlanText(*planSource, response);
        if (!planText.isEmpty())
            html += planCardHTML(record, planText, isLive, markdownEnabled, showImages);
    }
    // The run's answer is always shown, while it streams too, unless the plan card shows that very
    // text.
    if (!response.isEmpty() && response != planText)
        html += "<div class=\"cv-assistant-response\">"_L1 + textBodyHTML(response, markdownEnabled, showImages)
            + "</div>"_L1;
    // A cut answer (stopped, replaced by the next message, or cut by the application's end): what
    // the run had answered, then a short line that says why it stops there.
    if (const std::optional<QString> mark = isLive ? std::nullopt : InterruptedRun::endMark(record))
        html += "<div class=\"run-end-mark\" role=\"status\">"_L1 + escapeHTML(*mark) + "</div>"_L1;
    if (!isLive && !planSource && (record.fileSummary.files > 0 || !record.editedFiles.isEmpty()))
        html += changesPillHTML(record);
    if (const std::optional<QString> phrase = isLive ? runLiveStatusPhrase(record, rows) : std::nullopt)
        html += "<div class=\"run-live-status\" data-cv-soft-exit=\"1\">"_L1
            + ShimmerStatusHtml::shimmerStatusHTML(*phrase) + "</div>"_L1;
    html += "</div>"_L1;
    return html;
}

} // namespace AgentRunHtml

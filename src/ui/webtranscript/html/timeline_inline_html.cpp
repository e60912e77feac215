#include "ui/webtranscript/html/timeline_inline_html.h"

#include "model/path_text.h"
#include "model/run_timeline_text.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_html.h"

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace TimelineInlineHtml {

namespace {

std::optional<QString> phraseOf(const QString &candidate)
{
    static const struct {
        QLatin1StringView first;
        QLatin1StringView second;
        QLatin1StringView phrase;
    } rules[] = {
        { "read "_L1, "reading "_L1, "Reading"_L1 },
        { "searched for "_L1, "searching "_L1, "Searching"_L1 },
        { "explored "_L1, "exploring "_L1, "Exploring"_L1 },
        { "edited "_L1, "editing "_L1, "Editing"_L1 },
        { "running "_L1, "ran "_L1, "Running"_L1 },
        { "validating "_L1, "verifying "_L1, "Validating"_L1 },
        { "summarizing "_L1, "summarizing "_L1, "Summarizing"_L1 },
    };
    const QString lower = candidate.toLower();
    for (const auto &rule : rules) {
        if (lower.startsWith(rule.first) || lower.startsWith(rule.second))
            return QString(rule.phrase);
    }
    if (lower == "thinking"_L1)
        return u"Thinking"_s;
    return std::nullopt;
}

} // namespace

std::optional<QString> rowActivityPhrase(const RunTimeline::TimelineRow &row)
{
    for (const QString &detail : row.details) {
        const QString trimmed = detail.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (auto phrase = phraseOf(trimmed))
            return phrase;
    }
    const QString text = row.text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto phrase = phraseOf(text))
        return phrase;
    if (RunTimelineText::isLivePhaseText(text))
        return u"Thinking"_s;
    return std::nullopt;
}

QString shownRowText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u"Editing /") && !trimmed.startsWith(u"Editing ~/"))
        return text;
    const QString name = PathText::lastPathComponent(trimmed.sliced(8));
    return name.isEmpty() ? text : "Editing "_L1 + name;
}

QString subagentChipHTML(const WebTranscriptSpawnedSubagent &subagent)
{
    const QString color = escapeHTML(subagent.colorHex);
    const QString nickname = escapeHTML(subagent.nickname);
    return "<span class=\"inline-subagent-name\" style=\"--cv-subagent-color: "_L1 + color
        + ";\" role=\"button\" tabindex=\"0\" aria-label=\"Open "_L1 + nickname
        + " subchat\" data-cv-subagent=\"1\" data-subagent-thread-id=\""_L1 + escapeHTML(subagent.id)
        + "\" data-subagent-nickname=\""_L1 + nickname + "\" data-subagent-agent-type=\""_L1
        + escapeHTML(subagent.agentType) + "\" data-subagent-model=\""_L1
        + escapeHTML(subagent.modelDisplayName.value_or(QString())) + "\" data-subagent-description=\""_L1
        + escapeHTML(subagent.agentDescription.value_or(QString())) + "\" data-subagent-color=\""_L1 + color + "\">"_L1
        + nickname + "</span>"_L1;
}

QString timelineInlineHTML(
    const QString &text, const std::optional<WebTranscriptSpawnedSubagent> &subagent, bool showImages)
{
    if (subagent) {
        const QString trimmed = text.trimmed();
        const QString nickname = subagent->nickname.trimmed();
        if (!trimmed.isEmpty() && !nickname.isEmpty()) {
            const QString spawned = "Spawned "_L1 + nickname;
            if (trimmed.startsWith(spawned))
                return "Spawned "_L1 + subagentChipHTML(*subagent)
                    + MarkdownHtml::inlineMarkdownToHTML(QStringView(trimmed).sliced(spawned.size()), showImages);
            if (trimmed.startsWith(nickname + u' '))
                return subagentChipHTML(*subagent) + u' '
                    + MarkdownHtml::inlineMarkdownToHTML(QStringView(trimmed).sliced(nickname.size() + 1), showImages);
        }
    }
    return MarkdownHtml::inlineMarkdownToHTML(text, showImages);
}

bool mentionsSubagent(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    if (RunTimelineText::isSubagentCoordinationText(text))
        return true;
    const QString lower = text.toLower();
    return lower.startsWith("spawned "_L1) || lower.contains(" spawned "_L1) || lower.contains("subagent"_L1)
        || lower.contains("sub-agent"_L1);
}

bool runMentionsSubagents(const AgentRunRecord &record, const QList<RunTimeline::TimelineRow> &rows,
    const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents)
{
    if (spawnedSubagents.isEmpty())
        return false;
    for (const RunTimeline::TimelineRow &row : rows) {
        if (mentionsSubagent(row.text))
            return true;
        for (const QString &detail : row.details) {
            if (!detail.isEmpty() && mentionsSubagent(detail))
                return true;
        }
    }
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (mentionsSubagent(entry.text))
            return true;
    }
    return false;
}

} // namespace TimelineInlineHtml

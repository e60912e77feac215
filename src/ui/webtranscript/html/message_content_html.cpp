#include "ui/webtranscript/html/message_content_html.h"

#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"
#include "ui/webtranscript/html/agent_run_html.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/message_row_html.h"
#include "ui/webtranscript/html/shimmer_status_html.h"

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace MessageContentHtml {

namespace {

QString textBlockHTML(
    const QString &text, bool markdownEnabled, bool showImagesEnabled, const QString &projectFolder = {})
{
    if (markdownEnabled)
        return MessageRowHtml::markdownContentHTML(text, showImagesEnabled, projectFolder);
    return "<div class=\"plain-text\">"_L1 + escapeHTML(text) + "</div>"_L1;
}

// Every word with its first letter upper-cased and the rest lower-cased.
QString capitalizedWords(const QString &text)
{
    QString out = text.toLower();
    bool atWordStart = true;
    for (QChar &c : out) {
        if (PlainText::isWhiteSpace(c)) {
            atWordStart = true;
        } else if (atWordStart) {
            c = c.toUpper();
            atWordStart = false;
        }
    }
    return out;
}

QString plainContentHTML(const ChatMessage &message, const RenderSettings &settings)
{
    const QString text = message.role == ChatMessage::Role::Assistant ? MessageText::stripWritingDirective(message.text)
                                                                      : message.text;
    const QString html
        = textBlockHTML(text, settings.markdownEnabled, settings.showImagesEnabled, settings.projectFolder);
    switch (message.role) {
    case ChatMessage::Role::Assistant:
        return "<div class=\"cv-assistant-response\">"_L1 + html + "</div>"_L1;
    case ChatMessage::Role::User:
        return MessageRowHtml::userLongMessageCardHTML(message, text, html);
    case ChatMessage::Role::System:
    case ChatMessage::Role::Progress:
        break;
    }
    return html;
}

} // namespace

bool isRunLive(const AgentRunRecord &record, const RenderSettings &settings)
{
    if (const auto live = settings.runLiveStateByRunID.constFind(record.runID);
        live != settings.runLiveStateByRunID.cend())
        return *live;
    if (const auto live = settings.runLiveStateByRunID.constFind(record.id);
        live != settings.runLiveStateByRunID.cend())
        return *live;
    return record.status == AgentRunStatus::Running;
}

QString toolCallSummaryText(const QString &command)
{
    const QString t = command.trimmed();
    if (t.isEmpty())
        return u"Ran a command"_s;
    if (t.startsWith("open -a "_L1)) {
        const QString rest = t.sliced(8).trimmed();
        if (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"'))
            return "Opened "_L1 + rest.sliced(1, rest.size() - 2);
        if (!rest.isEmpty())
            return "Opened "_L1 + rest;
    }
    const QString oneLine = PlainText::collapseWhitespace(t).trimmed();
    if (oneLine.size() > toolCallSummaryLimit && VisibleCharacters::count(oneLine) > toolCallSummaryLimit)
        return "Ran "_L1 + VisibleCharacters::prefix(oneLine, toolCallSummaryLimit - 3) + "..."_L1;
    return "Ran "_L1 + oneLine;
}

QString permissionCardHTML(const QString &command, bool resolved)
{
    const QLatin1StringView title = resolved ? "Permission handled"_L1 : "Permission needed"_L1;
    const QLatin1StringView explanation = resolved ? "This permission request has already been handled."_L1
                                                   : "Allow this command for the current session."_L1;
    return "<div class=\"notification-title\">"_L1 + title + "</div>\n<div>"_L1 + explanation
        + "</div>\n<div class=\"command-block\">\n  <div class=\"command-title\">"_L1 + escapeHTML(command)
        + "</div>\n</div>"_L1;
}

QString taskNotificationHTML(
    const ChatMessage::TaskNotificationInfo &info, bool markdownEnabled, bool showImagesEnabled)
{
    QString pills;
    if (const auto duration = info.durationText(); duration && !duration->isEmpty())
        pills += "<span class=\"pill\">"_L1 + escapeHTML(*duration) + "</span>"_L1;
    if (PlainText::nonBlank(info.totalTokens))
        pills += "<span class=\"pill\">"_L1 + escapeHTML(*info.totalTokens) + " tokens</span>"_L1;
    if (PlainText::nonBlank(info.toolUses))
        pills += "<span class=\"pill\">"_L1 + escapeHTML(*info.toolUses) + " tools</span>"_L1;
    const QString body = info.result.trimmed().isEmpty() ? info.summary : info.result;
    const QString status = info.status == "completed"_L1 ? u"Done"_s : capitalizedWords(info.status);
    QString html = "<div class=\"notification-title\">"_L1 + escapeHTML(info.agentDisplayName()) + u" \u00B7 "_s
        + escapeHTML(status) + "</div>\n"_L1 + textBlockHTML(body, markdownEnabled, showImagesEnabled) + u'\n';
    if (!pills.isEmpty())
        html += "<div class=\"meta-row\">"_L1 + pills + "</div>"_L1;
    return html;
}

QString messageContentHTML(const ChatMessage &message, const RenderSettings &settings)
{
    if (message.role == ChatMessage::Role::Progress) {
        const QString label = message.text.trimmed().isEmpty() ? u"Thinking"_s : message.text;
        if (settings.progressRowShimmerEnabled)
            return ShimmerStatusHtml::shimmerStatusHTML(label);
        return "<div class=\"muted-text plain-text\">"_L1 + escapeHTML(label) + "</div>"_L1;
    }
    return std::visit(
        [&](const auto &kind) -> QString {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, ChatMessage::PermissionRequest>) {
                return permissionCardHTML(kind.command, kind.resolved);
            } else if constexpr (std::is_same_v<Kind, ChatMessage::ToolCall>) {
                return "<div class=\"muted-text\">"_L1 + escapeHTML(toolCallSummaryText(kind.command)) + "</div>"_L1;
            } else if constexpr (std::is_same_v<Kind, ChatMessage::ToolResult>) {
                if (settings.markdownEnabled)
                    return "<div class=\"muted-text\">"_L1
                        + MessageRowHtml::markdownContentHTML(
                            kind.summary, settings.showImagesEnabled, settings.projectFolder)
                        + "</div>"_L1;
                return "<div class=\"muted-text plain-text\">"_L1 + escapeHTML(kind.summary) + "</div>"_L1;
            } else if constexpr (std::is_same_v<Kind, ChatMessage::AgentRun>) {
                const AgentRunRecord &record = kind.record.get();
                return AgentRunHtml::agentRunHTML(record, isRunLive(record, settings),
                    settings.spawnedSubagentsByRunID.value(record.runID), settings.markdownEnabled,
                    settings.showImagesEnabled);
            } else if constexpr (std::is_same_v<Kind, ChatMessage::TaskNotification>) {
                return taskNotificationHTML(kind.info, settings.markdownEnabled, settings.showImagesEnabled);
            } else {
                return plainContentHTML(message, settings);
            }
        },
        message.displayKind);
}

QString messageRowBodyHTML(const ChatMessage &message, const RenderSettings &settings)
{
    const QString raw = messageContentHTML(message, settings);
    const bool hadPlaceholder = raw.contains(QChar(MessageRowHtml::skillPlaceholder));
    const QString content = MessageRowHtml::inlineSkillChipsHTML(raw, message);
    const bool chipsInCard = message.role == ChatMessage::Role::User && MessageRowHtml::isLongUserMessage(message.text);
    const QString chips = hadPlaceholder || chipsInCard ? QString() : MessageRowHtml::selectedSkillChipsHTML(message);
    const auto [imageStack, fileList] = MessageRowHtml::attachmentsHTML(message);
    return MessageRowHtml::messageBodyHTML(
        imageStack, fileList, chips, content, MessageRowHtml::hasDetachedAttachments(message, imageStack));
}

} // namespace MessageContentHtml

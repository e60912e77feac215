#include "ui/webtranscript/transcript_document.h"

#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/message_row_html.h"
#include "ui/webtranscript/html/page_images.h"
#include "ui/webtranscript/html/visualisation_blocks.h"
#include "ui/webtranscript/html/worked_separator_html.h"
#include "ui/webtranscript/page_template.h"
#include "ui/webtranscript/transcript_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;
using PageTemplate::appendSlotted;
using PageTemplate::resourceText;
using PageTemplate::slotted;
using PageTemplate::SlottedText;

namespace TranscriptDocument {

namespace {

struct PageTexts {
    SlottedText styles;
    SlottedText script;
    QString bridgeScript; // the web channel's client and the message handlers over it
};

// The stored page texts, in the order they stand in the document.
QString resourceTexts(std::initializer_list<QLatin1StringView> names)
{
    QString text;
    for (const QLatin1StringView name : names)
        text += resourceText(":/corvane/transcript/page/"_L1 + name);
    return text;
}

const PageTexts &pageTexts()
{
    // One classic script in strict mode; the thinking orb runs first, the start of the page last.
    static const PageTexts texts{
        slotted(resourceTexts({ "transcript_page.css"_L1, "transcript_content.css"_L1, "transcript_timeline.css"_L1,
            "transcript_motion.css"_L1 })),
        slotted(u"\"use strict\";\n"_s
            + resourceTexts({ "thinking_orb.js"_L1, "page_base.js"_L1, "page_scroll.js"_L1, "page_streaming.js"_L1,
                "page_interactions.js"_L1, "page_visualisations.js"_L1, "page_start.js"_L1 })),
        resourceText(u":/qtwebchannel/qwebchannel.js"_s) + u'\n'
            + resourceText(u":/corvane/transcript/page/transcript_bridge.js"_s),
    };
    return texts;
}

// Shortest decimal that reads back the same, always with a fractional part.
QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += ".0"_L1;
    return text;
}

QString truncated(double value, double minimum)
{
    return QString::number(qint64(std::trunc(std::max(value, minimum))));
}

bool isLiveForSeparator(const AgentRunRecord &run, const QHash<QString, bool> &runLiveStateByRunID)
{
    const auto found = runLiveStateByRunID.constFind(run.runID);
    return found != runLiveStateByRunID.constEnd() ? *found : run.status == AgentRunStatus::Running;
}

QString rowsHTML(const Input &input)
{
    const QList<ChatMessage> rows = TranscriptRows::transcriptRows(input.messages, input.settings.runLiveStateByRunID);
    QString html;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChatMessage &row = rows[i];
        if (i > 0)
            html += u'\n';
        const bool sent = input.sendLiftOffMessageID && *input.sendLiftOffMessageID == row.id;
        const bool pending
            = sent && row.role == ChatMessage::Role::User && input.entryAnimationMode == EntryAnimationMode::LatestOnly;
        html += messageRowHTML(row, i == rows.size() - 1, sent ? input.sendLiftOffStartedAtMilliseconds : std::nullopt,
            pending, input.settings);
        // A run's status line stands under the message it answers, above its answer.
        if (row.role == ChatMessage::Role::User && i + 1 < rows.size()) {
            if (const AgentRunRecord *run = rows[i + 1].agentRun()) {
                html += u'\n'
                    + WorkedSeparatorHtml::workedSeparatorHTML(
                        *run, isLiveForSeparator(*run, input.settings.runLiveStateByRunID), input.now);
            }
        }
    }
    return html;
}

} // namespace

Built build(const Input &input)
{
    const PageTexts &texts = pageTexts();
    const QString bottom = truncated(input.bottomPadding, 0);
    Built built;
    QString &out = built.html;
    out.reserve(160'000 + input.messages.size() * 600);
    out += "<!doctype html>\n<html"_L1;
    built.rootAttributesAt = out.size();
    out += " lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n<title>Conversation</title>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, viewport-fit=cover\" />\n"
           "<style>\n"_L1;
    appendSlotted(out, texts.styles,
        { { u"top-padding"_s, truncated(input.topPadding, 0) }, { u"bottom-padding"_s, bottom },
            { u"column-width"_s, truncated(input.transcriptMaxWidth, 320) },
            { u"column-side-inset"_s, truncated(input.transcriptSideInset, 0) },
            { u"chip-icon-radius"_s, decimal(skillIconCornerRadius(input.screenScale)) },
            { u"skill-icon-url"_s, PageImages::skillIconImageURL() } },
        {});
    out += "</style>\n</head>\n<body>\n"
           "  <div id=\"siri-response-backdrop\" class=\"siri-response-backdrop\" aria-hidden=\"true\"></div>\n"
           "  "_L1;
    built.transcriptAt = out.size();
    out += "<div class=\"transcript\" data-entry-animation=\""_L1;
    out += rawValue(input.entryAnimationMode);
    out += "\" data-latest-row-count=\""_L1 + QString::number(input.latestAnimatedRowCount) + u'"';
    if (input.sendLiftOffMessageID)
        out += " data-cv-turn-anchor-message-id=\""_L1 + escapeHTML(*input.sendLiftOffMessageID) + u'"';
    out += u'>';
    out += rowsHTML(input);
    out += "<div id=\"cv-turn-scroll-spacer\" class=\"cv-turn-scroll-spacer\" aria-hidden=\"true\"></div></div>"_L1;
    built.transcriptEndAt = out.size();
    out += "\n  <div id=\"lightbox\"><img id=\"lightbox-img\" src=\"\" alt=\"\"></div>\n"
           "  <script>\n"_L1;
    out += texts.bridgeScript;
    out += "</script>\n  <script>\n"_L1;
    appendSlotted(out, texts.script,
        { { u"composer-inset"_s, bottom },
            { u"frame-content-policy"_s, scriptLiteral(VisualisationBlocks::frameContentPolicy()) } },
        { { u"restored-scroll-state"_s, &built.restoredScrollStateAt },
            { u"auto-scroll-on-load"_s, &built.autoScrollOnLoadAt } });
    out += "</script>\n"_L1;
    built.bodyEndAt = out.size();
    out += "</body>\n</html>\n"_L1;
    const QStringView html(out);
    built.shellHash = qHashMulti(0, html.first(built.transcriptAt), html.sliced(built.transcriptEndAt));
    return built;
}

QString filled(const Built &document, const LoadValues &values)
{
    const QString restored
        = values.restoredScrollState ? scriptLiteral(values.restoredScrollState->toJson()) : u"null"_s;
    const QString seismic = " data-cv-seismic-message-id=\""_L1
        + escapeHTML(values.seismicMessageID.value_or(QString())) + "\" data-cv-seismic-holding=\""_L1
        + (values.holdsSeismicReplies ? "true"_L1 : "false"_L1) + "\" data-cv-seismic-veiled=\""_L1
        + (values.veilsSeismicMessage ? "true"_L1 : "false"_L1) + "\" data-cv-reduce-motion=\""_L1
        + (values.reduceMotion ? "true"_L1 : "false"_L1) + "\" data-cv-plain-effects=\""_L1
        + (values.plainEffects ? "true"_L1 : "false"_L1) + u'"';
    const QString renderReady = "<script>\nwindow.requestAnimationFrame(function () {\n"
                                "  window.requestAnimationFrame(function () {\n"
                                "    if (window.webkit && window.webkit.messageHandlers.cvRenderReady) {\n"
                                "      window.webkit.messageHandlers.cvRenderReady.postMessage("_L1
        + scriptLiteral(values.renderToken) + ");\n    }\n  });\n});\n</script>\n"_L1;
    const QStringView html(document.html);
    QString out;
    out.reserve(html.size() + restored.size() + seismic.size() + renderReady.size() + 8);
    out += html.first(document.rootAttributesAt);
    out += seismic;
    out += html.sliced(document.rootAttributesAt, document.restoredScrollStateAt - document.rootAttributesAt);
    out += restored;
    out += html.sliced(document.restoredScrollStateAt, document.autoScrollOnLoadAt - document.restoredScrollStateAt);
    out += values.autoScrollOnLoad ? "true"_L1 : "false"_L1;
    out += html.sliced(document.autoScrollOnLoadAt, document.bodyEndAt - document.autoScrollOnLoadAt);
    out += renderReady;
    out += html.sliced(document.bodyEndAt);
    return out;
}

QString transcriptLiteral(const Built &document)
{
    return scriptLiteral(QStringView(document.html)
                             .sliced(document.transcriptAt, document.transcriptEndAt - document.transcriptAt)
                             .toString());
}

QString renderScript(const QString &transcript, const LoadValues &values)
{
    QJsonObject load{ { u"token"_s, values.renderToken }, { u"autoScrollOnLoad"_s, values.autoScrollOnLoad },
        { u"seismicMessageID"_s, values.seismicMessageID.value_or(QString()) },
        { u"holdsSeismicReplies"_s, values.holdsSeismicReplies },
        { u"veilsSeismicMessage"_s, values.veilsSeismicMessage }, { u"reduceMotion"_s, values.reduceMotion },
        { u"plainEffects"_s, values.plainEffects } };
    if (values.restoredScrollState)
        load.insert(u"restoredScrollState"_s, values.restoredScrollState->toJson());
    return u"cvRenderTranscript("_s + transcript + u", "_s + scriptLiteral(load) + u");"_s;
}

QString messageRowHTML(const ChatMessage &message, bool isStreamingRow, std::optional<qint64> sendStartedAt,
    bool sendPending, const MessageContentHtml::RenderSettings &settings)
{
    QString html = "<div "_L1;
    if (isStreamingRow)
        html += "id=\"cv-streaming-msg\" "_L1;
    html += "data-message-id=\""_L1 + escapeHTML(message.id) + u'"';
    if (sendStartedAt)
        html += " data-cv-send-started-at=\""_L1 + QString::number(*sendStartedAt) + u'"';
    html += " class=\"row "_L1 + rawValue(message.role) + u' ' + MessageRowHtml::messageRowStyle(message) + u' '
        + kindClass(message) + u' ' + messageAccentClass(message);
    if (sendPending)
        html += " cv-send-pending"_L1;
    // A screen reader tells whose message a row is as it enters it.
    html += "\" role=\"article\" aria-label=\""_L1 + speakerName(message.role);
    const auto [imageStack, fileList] = MessageRowHtml::attachmentsHTML(message);
    html += "\">\n  <div class=\"content"_L1;
    if (MessageRowHtml::hasDetachedAttachments(message, imageStack))
        html += " detached-attachments"_L1;
    html += "\">"_L1 + MessageContentHtml::messageRowBodyHTML(message, settings) + "</div>\n</div>"_L1;
    return html;
}

QLatin1StringView speakerName(ChatMessage::Role role)
{
    switch (role) {
    case ChatMessage::Role::User:
        return "You"_L1;
    case ChatMessage::Role::Assistant:
        return "Assistant"_L1;
    case ChatMessage::Role::System:
        return "System"_L1;
    case ChatMessage::Role::Progress:
        return "Status"_L1;
    }
    return "Message"_L1;
}

QString messageAccentClass(const ChatMessage &message)
{
    if (message.role != ChatMessage::Role::User)
        return {};
    if (message.executionMode == ChatExecutionMode::Gauntlet)
        return u"gauntlet"_s;
    if (message.reasoningEffort)
        return usesPurpleTint(*message.reasoningEffort) ? u"reasoning-purple"_s : u"reasoning-blue"_s;
    return {};
}

QString kindClass(const ChatMessage &message)
{
    static const std::array<QLatin1StringView, 6> names{ "kind-plain"_L1, "kind-toolCall"_L1,
        "kind-permissionRequest"_L1, "kind-toolResult"_L1, "kind-agentRun"_L1, "kind-taskNotification"_L1 };
    return names.at(message.displayKind.index());
}

QString scriptLiteral(const QJsonValue &value)
{
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{ value }).toJson(QJsonDocument::Compact));
    json = json.sliced(1, json.size() - 2); // the value inside the one-element array
    json.replace(u'<', "\\u003c"_L1);
    json.replace(QChar(0x2028), "\\u2028"_L1);
    json.replace(QChar(0x2029), "\\u2029"_L1);
    return json;
}

double skillIconCornerRadius(double screenScale)
{
    const double scale = screenScale > 0 ? screenScale : 2;
    const double v = std::round(5 * scale) / scale;
    return std::max(3.0, 0.62 * v);
}

} // namespace TranscriptDocument

#pragma once

#include "model/chat_message.h"
#include "ui/webtranscript/html/message_content_html.h"
#include "ui/webtranscript/persisted_web_scroll_state.h"
#include "ui/webtranscript/render_keys.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The transcript page as one HTML document: the stored styles and scripts around the rows of the
// thread. The document is built off the GUI thread and cached; the values of one load (the reading
// position to restore, whether to scroll to the bottom, the seismic marks, the render token) are
// written into slots whose places the builder recorded, never by searching the document's text, so
// nothing a message says can be taken for a slot.
namespace TranscriptDocument {

struct Input {
    QList<ChatMessage> messages;
    MessageContentHtml::RenderSettings settings; // run maps, display flags, project folder
    double bottomPadding = 0;
    double topPadding = 0;
    double transcriptMaxWidth = 0;
    double transcriptSideInset = 0; // each side: the column narrows by it as the page's width changes
    EntryAnimationMode entryAnimationMode = EntryAnimationMode::OpeningHistory;
    int latestAnimatedRowCount = 0;
    std::optional<QString> sendLiftOffMessageID;
    std::optional<qint64> sendLiftOffStartedAtMilliseconds;
    double screenScale = 2; // the screen's device pixel ratio, read on the GUI thread
    QDateTime now; // live runs' separators count from it
};

// A built document and the places of its per-load slots, in document order.
struct Built {
    QString html;
    qsizetype rootAttributesAt = 0; // inside the opening <html> tag
    qsizetype restoredScrollStateAt = 0;
    qsizetype autoScrollOnLoadAt = 0;
    qsizetype bodyEndAt = 0; // before </body>
    // The transcript element, from its opening tag to its end: the rows and what the render decides
    // about them. Everything around it is the page's shell, which `shellHash` stands for: a render
    // with the same shell can be fed into a page that has it loaded (renderScript).
    qsizetype transcriptAt = 0;
    qsizetype transcriptEndAt = 0;
    size_t shellHash = 0;

    qsizetype byteSize() const { return html.size() * qsizetype(sizeof(QChar)); }
};

struct LoadValues {
    std::optional<PersistedWebScrollState> restoredScrollState;
    bool autoScrollOnLoad = false;
    QString renderToken;
    std::optional<QString> seismicMessageID;
    bool holdsSeismicReplies = false;
    bool veilsSeismicMessage = false;
    bool reduceMotion = false; // the desktop asks for reduced motion
    bool plainEffects = false; // the window draws without a GPU: the page's animations drop their filters
};

// Pure; any thread.
Built build(const Input &input);

// The document with the values of one load in its slots.
QString filled(const Built &document, const LoadValues &values);

// The transcript element of `document` as script text (see scriptLiteral): costly for a long thread,
// any thread.
QString transcriptLiteral(const Built &document);

// The script that feeds the render into a page that has the document's shell loaded: the page
// replaces its transcript and starts over with the values of the load, as a new page would, and
// reports the render token drawn. `transcript` is transcriptLiteral() of the document.
QString renderScript(const QString &transcript, const LoadValues &values);

// One row: its div with role, style, kind and accent classes and data-message-id (id
// "cv-streaming-msg" on the streaming row), an article named for who speaks, around the message's
// content.
QString messageRowHTML(const ChatMessage &message, bool isStreamingRow, std::optional<qint64> sendStartedAt,
    bool sendPending, const MessageContentHtml::RenderSettings &settings);

// Who speaks in a row, as a screen reader names it: "You", "Assistant", "System" or "Status".
QLatin1StringView speakerName(ChatMessage::Role role);

// "gauntlet", "reasoning-purple", "reasoning-blue" or empty; only user messages have one.
QString messageAccentClass(const ChatMessage &message);

// "kind-plain", "kind-agentRun", ...
QString kindClass(const ChatMessage &message);

// A value as script text: JSON with "<", U+2028 and U+2029 written as escapes, so it can stand in a
// script element or be evaluated without ending the element or the statement.
QString scriptLiteral(const QJsonValue &value);

// The skill-icon corner radius for a screen scale: max(3, 0.62 × round(5 × scale) ÷ scale).
double skillIconCornerRadius(double screenScale);

} // namespace TranscriptDocument

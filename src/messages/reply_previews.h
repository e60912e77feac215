#pragma once

#include "model/chat_message.h"
#include "model/chat_message_presentation.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the view model works out over a thread's messages: the preview of the latest reply, token
// estimates of texts and attachments, the caches warmed before a thread is drawn, and which
// recorded presentation details belong to a loaded user message. Called on the main thread.
namespace ReplyPreviews {

// The latest assistant reply after the last user message, without object replacement characters,
// trimmed and cut to 800 characters; nothing when there is none (or the thread ends with the user).
std::optional<QString> latestReplyPreviewText(const QList<ChatMessage> &messages);

// A cached token estimate; a text longer than 8000 UTF-16 units is sampled by its first 8000
// characters and scaled by its length (at most four times the sample's estimate).
qsizetype messageTextTokenEstimate(const QString &text);

// The estimate of an "Attached files:" list of the last 32 paths, two tokens more per path and
// 1600 more per image.
qsizetype attachmentTokenEstimate(const QStringList &paths);

// A plain message's text or a tool result's summary, trimmed, when it looks like markdown worth
// parsing ahead (a code fence, a link, a list, a table, or more than 179 UTF-16 units) and the
// markdown parse cache does not hold it yet.
std::optional<QString> markdownWarmupCandidate(
    const ChatMessage &message, const std::function<bool(const QString &)> &hasCachedMarkdown);

// The markdown parse cache as the prefetch needs it: whether a text is parsed already, and the
// parse of a list of texts, which the prefetch starts on the main thread.
struct MarkdownWarmup {
    std::function<bool(const QString &)> hasCachedMarkdown;
    std::function<void(const QStringList &)> warmMarkdown;
};

// Starts, newest messages first, the preview decodes of up to 14 distinct image attachments not held
// yet and one markdown warm-up of up to 28 texts, and returns at once with the decodes it started.
QList<QFuture<void>> prefetchImageAttachmentPreviews(
    const QList<ChatMessage> &messages, const MarkdownWarmup &markdown);

inline constexpr double previewPixelSize = 720;

// The recorded presentation details of a user message: among the unused fallbacks whose text, with
// white space collapsed, is the message's, the first, or the one nearest in time when timestamps
// tell. `positionsByText` maps collapsed texts to positions in `fallbacks`.
std::optional<qsizetype> presentationFallbackIndex(const ChatMessage &message,
    const QHash<QString, QList<qsizetype>> &positionsByText, const QSet<qsizetype> &usedPositions,
    const QList<ChatMessagePresentationFallbackMetadata> &fallbacks);

} // namespace ReplyPreviews

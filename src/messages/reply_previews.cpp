#include "messages/reply_previews.h"

#include "messages/chat_attachment_image_cache.h"
#include "messages/text_metrics.h"
#include "model/text_normalizers.h"
#include "model/visible_characters.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype replyPreviewLength = 800;
constexpr qsizetype exactEstimateLimit = 8000;
constexpr qsizetype scalingCap = 32000;
constexpr qsizetype attachmentsCounted = 32;
constexpr qsizetype perPathOverhead = 2;
constexpr qsizetype imageSurcharge = 1600;
constexpr qsizetype markdownWarmupLength = 179;
constexpr qsizetype markdownTextsWarmed = 28;
constexpr qsizetype imagePreviewsPrefetched = 14;

std::optional<QString> replyText(const ChatMessage &message)
{
    if (message.role != ChatMessage::Role::Assistant)
        return std::nullopt;
    if (std::holds_alternative<ChatMessage::Plain>(message.displayKind))
        return message.text;
    if (const AgentRunRecord *run = message.agentRun())
        return run->finalSummary;
    return std::nullopt;
}

} // namespace

namespace ReplyPreviews {

std::optional<QString> latestReplyPreviewText(const QList<ChatMessage> &messages)
{
    const auto lastUser = std::find_if(
        messages.crbegin(), messages.crend(), [](const ChatMessage &m) { return m.role == ChatMessage::Role::User; });
    for (auto it = messages.crbegin(); it != lastUser; ++it) {
        std::optional<QString> text = replyText(*it);
        if (!text)
            continue;
        text->remove(QChar(0xFFFC));
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            return VisibleCharacters::prefix(trimmed, replyPreviewLength);
    }
    return std::nullopt;
}

qsizetype messageTextTokenEstimate(const QString &text)
{
    if (text.size() <= exactEstimateLimit)
        return TextMetrics::cachedTokenEstimate(text);
    const qsizetype sample
        = std::max<qsizetype>(1, TextMetrics::cachedTokenEstimate(VisibleCharacters::prefix(text, exactEstimateLimit)));
    const double factor = std::clamp(double(std::min(text.size(), scalingCap)) / double(exactEstimateLimit), 1.0, 4.0);
    return std::lround(double(sample) * factor);
}

qsizetype attachmentTokenEstimate(const QStringList &paths)
{
    if (paths.isEmpty())
        return 0;
    qsizetype estimate = TextMetrics::cachedTokenEstimate(u"Attached files:"_s);
    for (const QString &path : paths.last(std::min(paths.size(), attachmentsCounted))) {
        estimate += TextMetrics::cachedTokenEstimate(path) + perPathOverhead;
        if (ChatAttachmentImageCache::isImageFilePath(path))
            estimate += imageSurcharge;
    }
    return estimate;
}

std::optional<QString> markdownWarmupCandidate(
    const ChatMessage &message, const std::function<bool(const QString &)> &hasCachedMarkdown)
{
    QString source;
    if (const auto *result = std::get_if<ChatMessage::ToolResult>(&message.displayKind))
        source = result->summary;
    else if (std::holds_alternative<ChatMessage::Plain>(message.displayKind))
        source = message.text;
    else
        return std::nullopt;
    QString trimmed = source.trimmed();
    if (trimmed.isEmpty() || (hasCachedMarkdown && hasCachedMarkdown(trimmed)))
        return std::nullopt;
    for (const QLatin1StringView mark : { "```"_L1, "]("_L1, "\n- "_L1, "\n* "_L1, "\n1. "_L1, "| "_L1 }) {
        if (trimmed.contains(mark))
            return trimmed;
    }
    if (TextMetrics::cachedUTF16Length(trimmed) > markdownWarmupLength)
        return trimmed;
    return std::nullopt;
}

QList<QFuture<void>> prefetchImageAttachmentPreviews(const QList<ChatMessage> &messages, const MarkdownWarmup &markdown)
{
    QSet<QString> seenTexts;
    QSet<QString> seenImagePaths;
    QStringList textsToWarm;
    QList<QFuture<void>> decodes;
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (seenImagePaths.size() >= imagePreviewsPrefetched && textsToWarm.size() >= markdownTextsWarmed)
            break;
        if (const auto text = markdownWarmupCandidate(*message, markdown.hasCachedMarkdown);
            text && !seenTexts.contains(*text)) {
            seenTexts.insert(*text);
            if (textsToWarm.size() < markdownTextsWarmed)
                textsToWarm.append(*text);
        }
        for (auto path = message->attachmentPaths.crbegin(); path != message->attachmentPaths.crend(); ++path) {
            if (seenImagePaths.size() >= imagePreviewsPrefetched)
                break;
            if (seenImagePaths.contains(*path) || !ChatAttachmentImageCache::isImageFilePath(*path))
                continue;
            seenImagePaths.insert(*path);
            const QString key = ChatAttachmentImageCache::attachmentImageCacheKey(
                *path, ChatAttachmentImageCache::previewKind, previewPixelSize);
            if (!ChatAttachmentImageCache::holdsPreview(key))
                decodes.append(ChatAttachmentImageCache::prefetchPreview(key, *path, previewPixelSize));
        }
    }
    if (!textsToWarm.isEmpty() && markdown.warmMarkdown) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [warm = markdown.warmMarkdown, textsToWarm] { warm(textsToWarm); },
            Qt::QueuedConnection);
    }
    return decodes;
}

std::optional<qsizetype> presentationFallbackIndex(const ChatMessage &message,
    const QHash<QString, QList<qsizetype>> &positionsByText, const QSet<qsizetype> &usedPositions,
    const QList<ChatMessagePresentationFallbackMetadata> &fallbacks)
{
    if (message.role != ChatMessage::Role::User)
        return std::nullopt;
    const QString key = TextNormalizers::collapsedWhitespace(message.text);
    if (key.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> chosen;
    const auto distance = [&](qsizetype position) -> std::optional<qint64> {
        const std::optional<QDateTime> &timestamp = fallbacks[position].timestamp;
        if (!timestamp)
            return std::nullopt;
        return std::abs(timestamp->msecsTo(*message.timestamp));
    };
    for (const qsizetype position : positionsByText.value(key)) {
        if (usedPositions.contains(position) || position < 0 || position >= fallbacks.size())
            continue;
        if (!chosen) {
            chosen = position;
            continue;
        }
        if (!message.timestamp || !fallbacks[*chosen].timestamp)
            continue;
        const qint64 candidateDistance = distance(position).value_or(0);
        if (candidateDistance < *distance(*chosen))
            chosen = position;
    }
    return chosen;
}

} // namespace ReplyPreviews

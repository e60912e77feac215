#include "ui/webtranscript/render_keys.h"

StableRenderKey::StableRenderKey(const RenderKey &key)
    : conversationID(key.conversationID)
    , projectFolder(key.projectFolder)
    , messagesCount(key.messagesCount)
    , lastMessageID(key.lastMessageID)
    , messageWindowFingerprint(key.messageWindowFingerprint)
    , bottomPadding(key.bottomPadding)
    , topPadding(key.topPadding)
    , progressRowShimmerEnabled(key.progressRowShimmerEnabled)
    , markdownEnabled(key.markdownEnabled)
    , showImagesEnabled(key.showImagesEnabled)
    , transcriptMaxWidth(key.transcriptMaxWidth)
    , transcriptSideInset(key.transcriptSideInset)
    , showsTopBackdropProgressiveBlur(key.showsTopBackdropProgressiveBlur)
    , lastRunStateFingerprint(key.lastRunStateFingerprint)
    , spawnedSubagentsFingerprint(key.spawnedSubagentsFingerprint)
    , planStateFingerprint(key.planStateFingerprint)
{ }

HTMLCacheKey::HTMLCacheKey(const RenderKey &renderKey)
    : key(renderKey)
{
    key.conversationID.clear();
}

size_t qHash(const RenderKey &key, size_t seed)
{
    return qHashMulti(seed, key.conversationID, key.renderCacheIdentity, key.projectFolder, key.messagesCount,
        key.lastMessageID, key.messageWindowFingerprint, key.lastMessageTextLength, key.lastAssistantResponseTextLength,
        key.bottomPadding, key.topPadding, key.progressRowShimmerEnabled, key.markdownEnabled, key.showImagesEnabled,
        key.transcriptMaxWidth, key.transcriptSideInset, key.showsTopBackdropProgressiveBlur,
        rawValue(key.entryAnimationMode), key.latestAnimatedRowCount, key.sendLiftOffMessageID.value_or(QString()),
        key.sendLiftOffMessageID.has_value(), key.sendLiftOffStartedAtMilliseconds.value_or(0),
        key.sendLiftOffStartedAtMilliseconds.has_value(), key.lastMessageRuntimeFingerprint,
        key.lastRunStateFingerprint, key.spawnedSubagentsFingerprint, key.planStateFingerprint);
}

size_t qHash(const HTMLCacheKey &key, size_t seed)
{
    return qHash(key.key, seed);
}

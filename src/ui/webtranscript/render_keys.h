#pragma once

#include "model/raw_enum.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// The small value keys by which the transcript page decides whether and how to redraw: equal keys
// mean no page work, equal stable keys allow a streaming patch of the newest row, and the cache key
// selects a built document. Fingerprints are hashes made in this process and never stored.

// How rows enter when the page is drawn.
enum class EntryAnimationMode { OpeningHistory, LatestOnly, DeckPresentation };

template <> struct RawEnumTraits<EntryAnimationMode> {
    static constexpr std::array<std::pair<EntryAnimationMode, QStringView>, 3> values{ {
        { EntryAnimationMode::OpeningHistory, u"opening-history" },
        { EntryAnimationMode::LatestOnly, u"latest-only" },
        { EntryAnimationMode::DeckPresentation, u"deck-presentation" },
    } };
};

// A request from the owner to play the transcript's presentation entrance: each new positive token
// is one request; `isPresenting` is passed to the page as the entrance's force flag.
struct ChatTranscriptPresentationRelease {
    int token = 0;
    bool isPresenting = false;
    bool operator==(const ChatTranscriptPresentationRelease &) const = default;
};

// Everything a render depends on.
struct RenderKey {
    QString conversationID;
    QString renderCacheIdentity;
    QString projectFolder; // relative image sources in the markdown resolve against it
    int messagesCount = 0;
    QString lastMessageID;
    size_t messageWindowFingerprint = 0;
    qsizetype lastMessageTextLength = 0;
    qsizetype lastAssistantResponseTextLength = 0;
    int bottomPadding = 0;
    int topPadding = 0;
    bool progressRowShimmerEnabled = false;
    bool markdownEnabled = false;
    bool showImagesEnabled = false;
    int transcriptMaxWidth = 0;
    int transcriptSideInset = 0;
    bool showsTopBackdropProgressiveBlur = false;
    EntryAnimationMode entryAnimationMode = EntryAnimationMode::OpeningHistory;
    int latestAnimatedRowCount = 0;
    std::optional<QString> sendLiftOffMessageID;
    std::optional<qint64> sendLiftOffStartedAtMilliseconds;
    size_t lastMessageRuntimeFingerprint = 0;
    size_t lastRunStateFingerprint = 0;
    size_t spawnedSubagentsFingerprint = 0;
    size_t planStateFingerprint = 0;

    bool operator==(const RenderKey &) const = default;
};

// The part of a render key that a streaming patch may not change.
struct StableRenderKey {
    QString conversationID;
    QString projectFolder;
    int messagesCount = 0;
    QString lastMessageID;
    size_t messageWindowFingerprint = 0;
    int bottomPadding = 0;
    int topPadding = 0;
    bool progressRowShimmerEnabled = false;
    bool markdownEnabled = false;
    bool showImagesEnabled = false;
    int transcriptMaxWidth = 0;
    int transcriptSideInset = 0;
    bool showsTopBackdropProgressiveBlur = false;
    size_t lastRunStateFingerprint = 0;
    size_t spawnedSubagentsFingerprint = 0;
    size_t planStateFingerprint = 0;

    explicit StableRenderKey(const RenderKey &key);
    bool operator==(const StableRenderKey &) const = default;
};

// The key of the document cache: the render key without the conversation id, so views whose cache
// identity and fingerprints agree share one document.
struct HTMLCacheKey {
    RenderKey key; // with an empty conversation id

    explicit HTMLCacheKey(const RenderKey &renderKey);
    bool operator==(const HTMLCacheKey &) const = default;
};

size_t qHash(const RenderKey &key, size_t seed = 0);
size_t qHash(const HTMLCacheKey &key, size_t seed = 0);

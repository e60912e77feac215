#include "viewmodel/metadata/thread_metadata.h"

#include "messages/message_presentation.h"
#include "model/context_key.h"
#include "model/plain_text.h"
#include "viewmodel/services/services.h"

using namespace Qt::StringLiterals;
using MessagePresentation::Fallback;

namespace {

constexpr qsizetype maximumFallbacks = 500;
constexpr qint64 sameSendWindowMsecs = 5000;

} // namespace

ThreadMetadata::ThreadMetadata(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_state(SharedThreadMetadata::forFile(
          services.threadMetadataFile ? services.threadMetadataFile->fileKey() : QString()))
{
    connect(m_state.shared.get(), &SharedThreadMetadata::changed, this, [this](const QObject *source) {
        if (source != this)
            Q_EMIT changedElsewhere();
    });
}

void ThreadMetadata::save()
{
    m_services.threadMetadataFile->save(m_state.threadMetadata);
    m_state.shared->announceChange(this);
}

void ThreadMetadata::load()
{
    // The first window reads the file; later ones take the store as the others left it, which may
    // hold changes the file does not have yet.
    if (!m_state.shared->isLoaded) {
        m_state.threadMetadata = m_services.threadMetadataFile->load();
        m_state.shared->isLoaded = true;
    }
    QSet<QString> gauntletKeys;
    for (const auto &[threadID, entry] : m_state.threadMetadata.threads.asKeyValueRange()) {
        if (entry.isGauntletEnabled.value_or(false))
            gauntletKeys.insert(ContextKey::ofThread(threadID));
    }
    m_state.gauntletEnabledContextKeys.set(gauntletKeys);
}

QSet<QString> ThreadMetadata::adoptTitleOverrides(const QHash<QString, QString> &overrides)
{
    ThreadMetadataStore &metadata = m_state.threadMetadata;
    bool changed = false;
    QSet<QString> dropped;
    for (const auto &[threadID, title] : overrides.asKeyValueRange()) {
        const std::optional<QString> override = PlainText::nonBlankTrimmed(title);
        if (!override)
            continue;
        const auto found = metadata.threads.constFind(threadID);
        const bool hasEntry = found != metadata.threads.constEnd();
        if (hasEntry && found->generatedTitle && !found->generatedTitle->trimmed().isEmpty()) {
            dropped.insert(threadID);
        } else if (!hasEntry || !found->customTitle) {
            metadata.threads[threadID].customTitle = *override;
            changed = true;
        }
    }
    if (changed)
        save();
    return dropped;
}

void ThreadMetadata::recordMessagePresentationFallbacks(
    const ChatMessage &message, const std::optional<ChatMessage> &persistedMessage, const QString &threadID)
{
    if (!MessagePresentation::hasLabels(message))
        return;
    ThreadMetadataEntry &entry = m_state.threadMetadata.threads[threadID];
    const ChatMessagePresentationMetadata labels = MessagePresentation::labelsOf(message);
    if (persistedMessage) {
        if (!entry.messagePresentation)
            entry.messagePresentation.emplace();
        entry.messagePresentation->insert(persistedMessage->id, labels);
    }
    const QString key = MessagePresentation::normalizedText(message.text);
    if (!key.isEmpty()) {
        QList<Fallback> fallbacks = entry.messagePresentationFallbacks.value_or(QList<Fallback>());
        const Fallback fallback{ .text = message.text,
            .timestamp = message.timestamp,
            .reasoningEffort = labels.reasoningEffort,
            .modelLabel = labels.modelLabel,
            .executionMode = labels.executionMode };
        // The newest fallback of the same words sent within 5 seconds is the same send.
        qsizetype replaced = -1;
        for (qsizetype i = fallbacks.size() - 1; i >= 0; --i) {
            const Fallback &candidate = fallbacks.at(i);
            if (MessagePresentation::normalizedText(candidate.text) != key)
                continue;
            if (!candidate.timestamp || !message.timestamp
                || std::abs(candidate.timestamp->msecsTo(*message.timestamp)) < sameSendWindowMsecs) {
                replaced = i;
                break;
            }
        }
        if (replaced >= 0)
            fallbacks[replaced] = fallback;
        else
            fallbacks.append(fallback);
        if (fallbacks.size() > maximumFallbacks)
            fallbacks.remove(0, fallbacks.size() - maximumFallbacks);
        entry.messagePresentationFallbacks = std::move(fallbacks);
    }
    save();
}

void ThreadMetadata::recordThreadMessagePresentations(const QList<ChatMessage> &messages, const QString &threadID)
{
    for (const ChatMessage &message : messages) {
        if (message.role == ChatMessage::Role::User && MessagePresentation::hasLabels(message))
            recordMessagePresentationFallbacks(message, std::nullopt, threadID);
    }
}

ThreadMetadata::Presented ThreadMetadata::present(const QList<ChatMessage> &messages, const ThreadMetadataEntry &entry)
{
    Presented presented;
    QHash<QString, ChatMessagePresentationMetadata> byID
        = entry.messagePresentation.value_or(QHash<QString, ChatMessagePresentationMetadata>());
    const QList<Fallback> fallbacks = entry.messagePresentationFallbacks.value_or(QList<Fallback>());
    if (byID.isEmpty() && fallbacks.isEmpty()) {
        presented.messages = messages;
        return presented;
    }

    const QHash<QString, QList<int>> index = MessagePresentation::indexFallbacks(fallbacks);
    QSet<int> used;
    presented.messages.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        const std::optional<int> match
            = MessagePresentation::matchPresentationFallback(message, index, used, fallbacks);
        if (const auto labels = byID.constFind(message.id); labels != byID.constEnd()) {
            if (match)
                used.insert(*match);
            presented.messages.append(MessagePresentation::withLabels(message, *labels));
        } else if (match) {
            used.insert(*match);
            const Fallback &fallback = fallbacks.at(*match);
            const ChatMessagePresentationMetadata labels{ .reasoningEffort = fallback.reasoningEffort,
                .modelLabel = fallback.modelLabel,
                .executionMode = fallback.executionMode };
            byID.insert(message.id, labels);
            presented.promoted.insert(message.id, labels);
            presented.messages.append(MessagePresentation::withLabels(message, labels));
        } else {
            presented.messages.append(message);
        }
    }
    return presented;
}

void ThreadMetadata::adoptPromotedLabels(
    const QString &threadID, const QHash<QString, ChatMessagePresentationMetadata> &promoted)
{
    if (promoted.isEmpty())
        return;
    ThreadMetadataEntry &entry = m_state.threadMetadata.threads[threadID];
    if (!entry.messagePresentation)
        entry.messagePresentation.emplace();
    for (const auto &[messageID, labels] : promoted.asKeyValueRange())
        entry.messagePresentation->insert(messageID, labels);
    save();
}

QList<ChatMessage> ThreadMetadata::applyMessagePresentationMetadata(
    const QList<ChatMessage> &messages, const QString &threadID)
{
    const auto found = m_state.threadMetadata.threads.constFind(threadID);
    if (found == m_state.threadMetadata.threads.constEnd())
        return messages;
    Presented presented = present(messages, *found);
    adoptPromotedLabels(threadID, presented.promoted);
    return std::move(presented.messages);
}

void ThreadMetadata::recordThreadTitleModelID(const QString &modelID, const QString &threadID)
{
    const std::optional<QString> trimmed = PlainText::nonBlankTrimmed(modelID);
    if (!trimmed)
        return;
    auto &threads = m_state.threadMetadata.threads;
    if (const auto found = threads.constFind(threadID); found != threads.constEnd() && found->titleModelID)
        return;
    threads[threadID].titleModelID = *trimmed;
    save();
}

void ThreadMetadata::setCustomTitle(const QString &threadID, const QString &title)
{
    m_state.threadMetadata.threads[threadID].customTitle = title;
    save();
}

QString ThreadMetadata::setGeneratedTitle(const QString &threadID, const QString &title)
{
    ThreadMetadataEntry &entry = m_state.threadMetadata.threads[threadID];
    entry.generatedTitle = title;
    save();
    return PlainText::nonBlankTrimmed(entry.customTitle.value_or(QString())).value_or(title);
}

void ThreadMetadata::archive(const QString &threadID)
{
    m_state.threadMetadata.threads[threadID].isArchived = true;
    save();
}

void ThreadMetadata::setProviderOverride(const QString &threadID, AIProvider provider)
{
    ThreadMetadataEntry &entry = m_state.threadMetadata.threads[threadID];
    if (entry.providerOverride == provider)
        return;
    entry.providerOverride = provider;
    save();
}

void ThreadMetadata::linkHandoffSuccessor(
    const QString &successorID, const QString &predecessorID, const QString &title)
{
    ThreadMetadataEntry entry = m_state.threadMetadata.threads.value(successorID);
    bool changed = false;
    if (!entry.predecessorThreadID) {
        entry.predecessorThreadID = predecessorID;
        changed = true;
    }
    const QString trimmed = title.trimmed();
    if ((!entry.customTitle || entry.customTitle->trimmed().isEmpty()) && !trimmed.isEmpty()) {
        entry.customTitle = trimmed;
        changed = true;
    }
    if (!changed)
        return;
    m_state.threadMetadata.threads.insert(successorID, entry);
    save();
}

void ThreadMetadata::setPredecessors(const QHash<QString, QString> &predecessorBySuccessor)
{
    if (predecessorBySuccessor.isEmpty())
        return;
    for (const auto &[successor, predecessor] : predecessorBySuccessor.asKeyValueRange())
        m_state.threadMetadata.threads[successor].predecessorThreadID = predecessor;
    save();
}

void ThreadMetadata::updateEntries(const QHash<QString, ThreadMetadataEntry> &entries)
{
    if (entries.isEmpty())
        return;
    for (const auto &[threadID, entry] : entries.asKeyValueRange())
        m_state.threadMetadata.threads.insert(threadID, entry);
    save();
}

void ThreadMetadata::setGauntletFlags(const QSet<QString> &contextKeys, bool enabled)
{
    QSet<QString> keys = m_state.gauntletEnabledContextKeys.get();
    bool entryChanged = false;
    for (const QString &key : contextKeys) {
        if (enabled)
            keys.insert(key);
        else
            keys.remove(key);
        const std::optional<QString> threadID = ContextKey::threadID(key);
        if (!threadID)
            continue;
        ThreadMetadataEntry &entry = m_state.threadMetadata.threads[*threadID];
        if (entry.isGauntletEnabled != enabled) {
            entry.isGauntletEnabled = enabled;
            entryChanged = true;
        }
    }
    m_state.gauntletEnabledContextKeys.set(keys);
    if (entryChanged)
        save();
}

void ThreadMetadata::persistGauntletFlag(const QString &threadID, bool enabled)
{
    if (threadID.isEmpty())
        return;
    m_state.threadMetadata.threads[threadID].isGauntletEnabled = enabled;
    save();
}

void ThreadMetadata::mirrorGauntletFlagToThread(const QString &contextKey, const QString &threadID)
{
    const bool enabled = m_state.gauntletEnabledContextKeys.get().contains(contextKey);
    const QString threadKey = ContextKey::ofThread(threadID);
    m_state.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
        if (enabled)
            keys.insert(threadKey);
        else
            keys.remove(threadKey);
    });
    persistGauntletFlag(threadID, enabled);
}

void ThreadMetadata::carryGauntletFlagToThread(const QUuid &composingContextID, const QString &threadID)
{
    const QString draftKey = ContextKey::ofDraft(composingContextID);
    if (!m_state.gauntletEnabledContextKeys.get().contains(draftKey))
        return;
    m_state.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
        keys.remove(draftKey);
        keys.insert(ContextKey::ofThread(threadID));
    });
    persistGauntletFlag(threadID, true);
}

void ThreadMetadata::carryGauntletFlagBetweenThreads(const QString &fromThreadID, const QString &toThreadID)
{
    const auto &threads = m_state.threadMetadata.threads;
    const bool sourceOn = m_state.gauntletEnabledContextKeys.get().contains(ContextKey::ofThread(fromThreadID))
        || threads.value(fromThreadID).isGauntletEnabled.value_or(false);
    const QString targetKey = ContextKey::ofThread(toThreadID);
    m_state.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
        if (sourceOn)
            keys.insert(targetKey);
        else
            keys.remove(targetKey);
    });
    persistGauntletFlag(toThreadID, sourceOn);
}

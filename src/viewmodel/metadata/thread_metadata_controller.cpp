#include "viewmodel/metadata/thread_metadata_controller.h"

#include "platform/user_defaults.h"
#include "runs/message_presentation.h"
#include "runs/text_normalizers.h"
#include "viewmodel/services/services.h"
#include "viewmodel/window/window_state.h"

using namespace Qt::StringLiterals;
using MessagePresentation::Fallback;

namespace {

constexpr qsizetype maximumFallbacks = 500;
constexpr qint64 sameSendWindowMsecs = 5000;

const QString threadKeyPrefix = u"thread:"_s;
const QString draftKeyPrefix = u"draft:"_s;

std::optional<QString> trimmedNonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The thread id of a "thread:<id>" key; absent for other keys and an empty id.
std::optional<QString> threadIDOfKey(const QString &contextKey)
{
    if (!contextKey.startsWith(threadKeyPrefix))
        return std::nullopt;
    const QString id = contextKey.sliced(threadKeyPrefix.size());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

ThreadMetadataController::ThreadMetadataController(WindowState &state, const Services &services)
    : m_state(state)
    , m_services(services)
{ }

void ThreadMetadataController::saveThreadMetadata()
{
    m_services.threadMetadataFile->save(m_state.metadata.threadMetadata);
}

void ThreadMetadataController::loadSidebarCustomizationsAndThreadMetadata()
{
    SidebarState &sidebar = m_state.sidebar;
    ThreadMetadataStore &metadata = m_state.metadata.threadMetadata;

    sidebar.folderTitleOverrides = UserDefaults::textMap(folderTitleOverridesKey);
    sidebar.threadTitleOverrides = UserDefaults::textMap(threadTitleOverridesKey);
    metadata = m_services.threadMetadataFile->load();

    QSet<QString> gauntletKeys;
    for (const auto &[threadID, entry] : metadata.threads.asKeyValueRange()) {
        if (entry.isGauntletEnabled.value_or(false))
            gauntletKeys.insert(threadKeyPrefix + threadID);
    }
    m_state.metadata.gauntletEnabledContextKeys.set(gauntletKeys);

    // Titles kept by older versions as overrides become the threads' custom titles; an override of
    // a thread that has a generated title is dropped.
    bool metadataChanged = false;
    bool overridesChanged = false;
    for (const auto &[threadID, title] : QHash(sidebar.threadTitleOverrides).asKeyValueRange()) {
        const std::optional<QString> override = trimmedNonEmpty(title);
        if (!override)
            continue;
        const auto found = metadata.threads.constFind(threadID);
        const bool hasEntry = found != metadata.threads.constEnd();
        if (hasEntry && found->generatedTitle && !found->generatedTitle->trimmed().isEmpty()) {
            sidebar.threadTitleOverrides.remove(threadID);
            overridesChanged = true;
        } else if (!hasEntry || !found->customTitle) {
            metadata.threads[threadID].customTitle = *override;
            metadataChanged = true;
        }
    }
    if (metadataChanged)
        saveThreadMetadata();
    if (overridesChanged)
        UserDefaults::setTextMap(threadTitleOverridesKey, sidebar.threadTitleOverrides);

    const QStringList hidden = UserDefaults::textList(hiddenFolderProjectPathsKey);
    sidebar.hiddenFolderProjectPaths = QSet<QString>(hidden.begin(), hidden.end());
    sidebar.userAddedFolderProjectPaths.clear();
    for (const QString &path : UserDefaults::textList(userAddedFolderProjectPathsKey)) {
        const QString trimmed = path.trimmed();
        sidebar.userAddedFolderProjectPaths.insert(
            trimmed.isEmpty() ? QString() : TextNormalizers::standardizedDirectoryPath(trimmed));
    }
    sidebar.folderOrder = UserDefaults::textList(folderOrderKey);
}

void ThreadMetadataController::recordMessagePresentationFallbacks(
    const ChatMessage &message, const std::optional<ChatMessage> &persistedMessage, const QString &threadID)
{
    if (!MessagePresentation::hasLabels(message))
        return;
    ThreadMetadataEntry &entry = m_state.metadata.threadMetadata.threads[threadID];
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
    saveThreadMetadata();
}

void ThreadMetadataController::recordThreadMessagePresentations(
    const QList<ChatMessage> &messages, const QString &threadID)
{
    for (const ChatMessage &message : messages) {
        if (message.role == ChatMessage::Role::User && MessagePresentation::hasLabels(message))
            recordMessagePresentationFallbacks(message, std::nullopt, threadID);
    }
    auto &cache = m_state.messageCache.cachedMessagesByThreadID;
    if (const auto cached = cache.constFind(threadID); cached != cache.constEnd() && !cached->isEmpty())
        cache.insert(threadID, applyMessagePresentationMetadata(*cached, threadID));
    ConversationState &conversation = m_state.conversation;
    if (conversation.selectedThreadID.get() == threadID && !conversation.messages.get().isEmpty())
        conversation.messages.set(applyMessagePresentationMetadata(conversation.messages.get(), threadID));
}

QList<ChatMessage> ThreadMetadataController::applyMessagePresentationMetadata(
    const QList<ChatMessage> &messages, const QString &threadID)
{
    auto &threads = m_state.metadata.threadMetadata.threads;
    const auto found = threads.find(threadID);
    if (found == threads.end())
        return messages;
    QHash<QString, ChatMessagePresentationMetadata> byID
        = found->messagePresentation.value_or(QHash<QString, ChatMessagePresentationMetadata>());
    const QList<Fallback> fallbacks = found->messagePresentationFallbacks.value_or(QList<Fallback>());
    if (byID.isEmpty() && fallbacks.isEmpty())
        return messages;

    const QHash<QString, QList<int>> index = MessagePresentation::indexFallbacks(fallbacks);
    QSet<int> used;
    bool promoted = false;
    QList<ChatMessage> result;
    result.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        const std::optional<int> match
            = MessagePresentation::matchPresentationFallback(message, index, used, fallbacks);
        if (const auto labels = byID.constFind(message.id); labels != byID.constEnd()) {
            if (match)
                used.insert(*match);
            result.append(MessagePresentation::withLabels(message, *labels));
        } else if (match) {
            used.insert(*match);
            const Fallback &fallback = fallbacks.at(*match);
            const ChatMessagePresentationMetadata labels{ .reasoningEffort = fallback.reasoningEffort,
                .modelLabel = fallback.modelLabel,
                .executionMode = fallback.executionMode };
            byID.insert(message.id, labels);
            promoted = true;
            result.append(MessagePresentation::withLabels(message, labels));
        } else {
            result.append(message);
        }
    }
    if (promoted) {
        found->messagePresentation = std::move(byID);
        saveThreadMetadata();
    }
    return result;
}

void ThreadMetadataController::recordThreadTitleModelID(const QString &modelID, const QString &threadID)
{
    const std::optional<QString> trimmed = trimmedNonEmpty(modelID);
    if (!trimmed)
        return;
    auto &threads = m_state.metadata.threadMetadata.threads;
    if (const auto found = threads.constFind(threadID); found != threads.constEnd() && found->titleModelID)
        return;
    threads[threadID].titleModelID = *trimmed;
    saveThreadMetadata();
}

std::optional<QString> ThreadMetadataController::sessionIDOfDraftKey(const QString &contextKey) const
{
    if (!contextKey.startsWith(draftKeyPrefix))
        return std::nullopt;
    const QUuid contextID = QUuid::fromString(QStringView(contextKey).sliced(draftKeyPrefix.size()));
    if (contextID.isNull())
        return std::nullopt;
    return trimmedNonEmpty(m_state.conversation.sessionIDByComposingContext.value(contextID));
}

QSet<QString> ThreadMetadataController::gauntletLinkedContextKeys(const QString &contextKey) const
{
    QSet<QString> keys{ contextKey };
    if (contextKey.startsWith(draftKeyPrefix)) {
        if (const auto sessionID = sessionIDOfDraftKey(contextKey))
            keys.insert(threadKeyPrefix + *sessionID);
        return keys;
    }
    const std::optional<QString> start = threadIDOfKey(contextKey);
    if (!start)
        return keys;

    // Both ways along the hand-offs whose successor is known.
    QList<std::pair<QString, QString>> links;
    const RunTableState &runs = m_state.runs;
    for (auto it = runs.knownProviderHandoffSuccessorThreadIDByRunID.cbegin();
         it != runs.knownProviderHandoffSuccessorThreadIDByRunID.cend(); ++it) {
        const auto handoff = runs.pendingProviderHandoffByRunID.constFind(it.key());
        if (handoff == runs.pendingProviderHandoffByRunID.cend())
            continue;
        const QString &successor = it.value();
        const QString &predecessor = handoff->predecessorThreadID;
        if (!successor.isEmpty() && successor != predecessor)
            links.append({ predecessor, successor });
    }
    QSet<QString> visited;
    QList<QString> pending{ *start };
    while (!pending.isEmpty()) {
        const QString threadID = pending.takeLast();
        if (visited.contains(threadID))
            continue;
        visited.insert(threadID);
        keys.insert(threadKeyPrefix + threadID);
        for (const auto &[predecessor, successor] : std::as_const(links)) {
            if (predecessor == threadID)
                pending.append(successor);
            else if (successor == threadID)
                pending.append(predecessor);
        }
    }
    return keys;
}

void ThreadMetadataController::setGauntletEnabled(bool enabled, const QString &contextKey)
{
    const QSet<QString> linked = gauntletLinkedContextKeys(contextKey);
    QSet<QString> keys = m_state.metadata.gauntletEnabledContextKeys.get();
    bool entryChanged = false;
    for (const QString &key : linked) {
        if (enabled)
            keys.insert(key);
        else
            keys.remove(key);
        const std::optional<QString> threadID = threadIDOfKey(key);
        if (!threadID)
            continue;
        ThreadMetadataEntry &entry = m_state.metadata.threadMetadata.threads[*threadID];
        if (entry.isGauntletEnabled != enabled) {
            entry.isGauntletEnabled = enabled;
            entryChanged = true;
        }
    }
    m_state.metadata.gauntletEnabledContextKeys.set(keys);
    if (entryChanged)
        saveThreadMetadata();
}

void ThreadMetadataController::persistGauntletFlag(const QString &contextKey, bool enabled)
{
    QString threadKey = contextKey;
    if (const auto sessionID = sessionIDOfDraftKey(contextKey)) {
        threadKey = threadKeyPrefix + *sessionID;
        m_state.metadata.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
            if (enabled)
                keys.insert(threadKey);
            else
                keys.remove(threadKey);
        });
    }
    const std::optional<QString> threadID = threadIDOfKey(threadKey);
    if (!threadID)
        return;
    m_state.metadata.threadMetadata.threads[*threadID].isGauntletEnabled = enabled;
    saveThreadMetadata();
}

void ThreadMetadataController::carryGauntletFlagToThread(const QUuid &composingContextID, const QString &threadID)
{
    const QString draftKey = draftKeyPrefix + composingContextID.toString(QUuid::WithoutBraces).toUpper();
    if (!m_state.metadata.gauntletEnabledContextKeys.get().contains(draftKey))
        return;
    m_state.metadata.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
        keys.remove(draftKey);
        keys.insert(threadKeyPrefix + threadID);
    });
    persistGauntletFlag(threadKeyPrefix + threadID, true);
}

void ThreadMetadataController::carryGauntletFlagBetweenThreads(const QString &fromThreadID, const QString &toThreadID)
{
    const auto &threads = m_state.metadata.threadMetadata.threads;
    const bool sourceOn = m_state.metadata.gauntletEnabledContextKeys.get().contains(threadKeyPrefix + fromThreadID)
        || threads.value(fromThreadID).isGauntletEnabled.value_or(false);
    const QString targetKey = threadKeyPrefix + toThreadID;
    m_state.metadata.gauntletEnabledContextKeys.modify([&](QSet<QString> &keys) {
        if (sourceOn)
            keys.insert(targetKey);
        else
            keys.remove(targetKey);
    });
    persistGauntletFlag(targetKey, sourceOn);
}

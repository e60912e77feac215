#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"
#include "viewmodel/metadata/thread_metadata_state.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

struct Services;

// thread-metadata.json and what lives in it: message presentation labels (recorded while sending,
// put back on messages read from transcripts), titles, hand-off links, subagent identities, the
// model a thread was started with, and the Gauntlet flag of every composer context. The only writer
// of ThreadMetadataState; every change of the store is followed by a save of the whole store,
// written in the background. The store is shared by every window of the process
// (SharedThreadMetadata), so no window's save undoes another's change. GUI thread.
class ThreadMetadata : public QObject
{
    Q_OBJECT

public:
    ThreadMetadata(const Services &services, QObject *parent = nullptr);

    const ThreadMetadataState &state() const { return m_state; }
    const ThreadMetadataStore &store() const { return m_state.threadMetadata; }
    ThreadMetadataEntry entry(const QString &threadID) const { return m_state.threadMetadata.threads.value(threadID); }

    // Start-up: thread-metadata.json and the Gauntlet flags it holds.
    void load();
    // Titles kept by older versions as sidebar overrides become the threads' custom titles; the
    // overrides of threads that have a generated title are to be dropped (returned).
    QSet<QString> adoptTitleOverrides(const QHash<QString, QString> &overrides);

    // Records a user message's labels under the persisted message's id (when given) and as a
    // fallback by its text and time; saves. A message without labels records nothing.
    void recordMessagePresentationFallbacks(
        const ChatMessage &message, const std::optional<ChatMessage> &persistedMessage, const QString &threadID);
    // The labels of a composing context's user messages, recorded for the thread it became.
    void recordThreadMessagePresentations(const QList<ChatMessage> &messages, const QString &threadID);
    // The messages with their stored labels; a fallback matched by text is promoted to the
    // message's id (and saved), so later loads no longer depend on the text.
    QList<ChatMessage> applyMessagePresentationMetadata(const QList<ChatMessage> &messages, const QString &threadID);
    // The same in two steps, for a load on a worker thread: the messages with the labels of a copy
    // of the thread's entry (any thread), then the fallbacks matched by text promoted to the
    // messages' ids in the store (GUI thread; saved once).
    struct Presented {
        QList<ChatMessage> messages;
        QHash<QString, ChatMessagePresentationMetadata> promoted; // by message id
    };
    static Presented present(const QList<ChatMessage> &messages, const ThreadMetadataEntry &entry);
    void adoptPromotedLabels(const QString &threadID, const QHash<QString, ChatMessagePresentationMetadata> &promoted);

    // Sets the thread's titleModelID once; a blank id changes nothing.
    void recordThreadTitleModelID(const QString &modelID, const QString &threadID);
    void setCustomTitle(const QString &threadID, const QString &title);
    // Stores a generated title; the title the thread shows (its custom title wins).
    QString setGeneratedTitle(const QString &threadID, const QString &title);
    void archive(const QString &threadID);
    void setProviderOverride(const QString &threadID, AIProvider provider);
    // A hand-off's successor continues its predecessor: the link, unless the successor has one, and
    // the predecessor's title as its custom title, unless it has one (a blank title sets none).
    void linkHandoffSuccessor(const QString &successorID, const QString &predecessorID, const QString &title);
    // Straightened hand-off chains: successor -> predecessor.
    void setPredecessors(const QHash<QString, QString> &predecessorBySuccessor);
    // Entries changed as a whole (subagent nicknames and colours), saved once.
    void updateEntries(const QHash<QString, ThreadMetadataEntry> &entries);

    // Gauntlet mode of composer context keys ("thread:<id>", "draft:<UUID>"): the keys' flags, and
    // the entries of the thread keys; saves once when an entry changed.
    void setGauntletFlags(const QSet<QString> &contextKeys, bool enabled);
    // A thread gets the flag its new chat's context key has now (the new chat's session became
    // known); the context key keeps it.
    void mirrorGauntletFlagToThread(const QString &contextKey, const QString &threadID);
    // A new chat's flag moves to the thread it became.
    void carryGauntletFlagToThread(const QUuid &composingContextID, const QString &threadID);
    // A hand-off's successor thread gets its predecessor's flag.
    void carryGauntletFlagBetweenThreads(const QString &fromThreadID, const QString &toThreadID);

Q_SIGNALS:
    // Another window changed the store (a title, an archive, ...).
    void changedElsewhere();

private:
    void save();
    void persistGauntletFlag(const QString &threadID, bool enabled);

    const Services &m_services;
    ThreadMetadataState m_state;
};

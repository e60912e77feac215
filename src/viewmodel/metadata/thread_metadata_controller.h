#pragma once

#include "model/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

struct Services;
struct WindowState;

// thread-metadata.json and what lives in it: message presentation labels (recorded while sending,
// put back on messages read from transcripts), the model a thread was started with, the Gauntlet
// flag of every composer context, and the sidebar customizations read beside it at start-up.
//
// Every change of the store is followed by a save of the whole store, written in the background.
class ThreadMetadataController
{
public:
    ThreadMetadataController(WindowState &state, const Services &services);

    // Start-up: the sidebar customizations from the user defaults, thread-metadata.json, the
    // Gauntlet flags it holds, and the migration of older thread-title overrides.
    void loadSidebarCustomizationsAndThreadMetadata();

    void saveThreadMetadata();

    // Records a user message's labels under the persisted message's id (when given) and as a
    // fallback by its text and time; saves. A message without labels records nothing.
    void recordMessagePresentationFallbacks(
        const ChatMessage &message, const std::optional<ChatMessage> &persistedMessage, const QString &threadID);
    // The labels of a composing context's user messages, recorded for the thread it became, then
    // put back on the thread's cached and visible messages.
    void recordThreadMessagePresentations(const QList<ChatMessage> &messages, const QString &threadID);
    // The messages with their stored labels; a fallback matched by text is promoted to the
    // message's id (and saved), so later loads no longer depend on the text.
    QList<ChatMessage> applyMessagePresentationMetadata(const QList<ChatMessage> &messages, const QString &threadID);
    // Sets the thread's titleModelID once; a blank id changes nothing.
    void recordThreadTitleModelID(const QString &modelID, const QString &threadID);

    // Gauntlet mode of a composer context key and every key linked to it; saves once when an
    // entry changed.
    void setGauntletEnabled(bool enabled, const QString &contextKey);
    // The key, the thread key of a draft whose session is known, or every thread of a hand-off
    // chain of a thread key.
    QSet<QString> gauntletLinkedContextKeys(const QString &contextKey) const;
    void persistGauntletFlag(const QString &contextKey, bool enabled);
    void carryGauntletFlagToThread(const QUuid &composingContextID, const QString &threadID);
    void carryGauntletFlagBetweenThreads(const QString &fromThreadID, const QString &toThreadID);

    // The user-defaults keys of the sidebar customizations.
    static constexpr QLatin1StringView folderTitleOverridesKey{ "tarnwick.folderTitleOverrides" };
    static constexpr QLatin1StringView threadTitleOverridesKey{ "tarnwick.threadTitleOverrides" };
    static constexpr QLatin1StringView hiddenFolderProjectPathsKey{ "tarnwick.hiddenFolderProjectPaths" };
    static constexpr QLatin1StringView userAddedFolderProjectPathsKey{ "tarnwick.userAddedFolderProjectPaths" };
    static constexpr QLatin1StringView folderOrderKey{ "tarnwick.folderOrder" };

private:
    std::optional<QString> sessionIDOfDraftKey(const QString &contextKey) const;

    WindowState &m_state;
    const Services &m_services;
};

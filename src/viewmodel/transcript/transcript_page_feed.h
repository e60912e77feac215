#pragma once

#include "viewmodel/timeline/timeline_values.h"
#include "viewmodel/transcript/message_history_window.h"
#include "viewmodel/transcript/spawned_subagents_value.h"
#include "viewmodel/transcript/stable_message_ids.h"
#include "viewmodel/transcript/subagent_conversation_refresh.h"
#include "viewmodel/transcript/web_transcript_input.h"
#include "viewmodel/window/spawned_subagent_lookup.h"
#include "viewmodel/window/transcript_view_inputs.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// What the conversation pane's transcript page shows: the newest messages of the conversation on
// show (the same history window as the native list, grown by loadOlder()), with the thinking row
// while the conversation works and nothing shows the work yet, the live state of every shown run,
// the send lift-off and the chat text settings, as one WebTranscriptContent. Also follows the user's
// choice between the page and the native list (Preferences::webTranscriptEnabled, on
// when unset). Its conversation pane makes it over the window's transcript inputs and feeds it the
// conversation on show (ConversationPaneParts); the view only binds to it (the pane's views name it
// through ui/conversation/transcript_page_feed_type.h). GUI thread; the window's view model
// outlives it.
class TranscriptPageFeed : public QObject
{
    Q_OBJECT
    // The identity of the conversation on show; a change is a thread switch.
    Q_PROPERTY(QString conversationID READ conversationID NOTIFY inputsChanged)
    // A run of the conversation on show is at work.
    Q_PROPERTY(bool isConversationWorking READ isConversationWorking NOTIFY inputsChanged)
    Q_PROPERTY(QString liftOffMessageID READ liftOffMessageID NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime liftOffStartedAt READ liftOffStartedAt NOTIFY inputsChanged)
    Q_PROPERTY(WebTranscriptContent content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool isPageEnabled READ isPageEnabled NOTIFY isPageEnabledChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY contentChanged)
    Q_PROPERTY(bool isExpanding READ isExpanding NOTIFY contentChanged)
    Q_PROPERTY(QString loadEarlierTitle READ loadEarlierTitle NOTIFY contentChanged)
    Q_PROPERTY(QString showingLatestTitle READ showingLatestTitle NOTIFY contentChanged)

public:
    explicit TranscriptPageFeed(const TranscriptViewInputs &window, QObject *parent = nullptr);

    QString conversationID() const { return m_conversationID; }
    void setConversationID(const QString &id);
    bool isConversationWorking() const { return m_isConversationWorking; }
    void setConversationWorking(bool working);
    QString liftOffMessageID() const { return m_liftOffMessageID; }
    void setLiftOffMessageID(const QString &id);
    QDateTime liftOffStartedAt() const { return m_liftOffStartedAt; }
    void setLiftOffStartedAt(const QDateTime &at);

    const WebTranscriptContent &content() const { return m_content; }
    bool isPageEnabled() const { return m_isPageEnabled; }
    int hiddenCount() const;
    bool isExpanding() const { return m_window.isExpanding(); }
    QString loadEarlierTitle() const;
    QString showingLatestTitle() const;

    // Shows up to 64 older messages; false when none is hidden or a load runs. The load ends with
    // the next render of the page (finishLoadingOlder()).
    Q_INVOKABLE bool loadOlder();
    Q_INVOKABLE void finishLoadingOlder();
    // The newest record of a shown run by run id or record id (null when none), for the pane's cards.
    Q_INVOKABLE AgentRunValue runRecord(const QString &id) const;
    Q_INVOKABLE bool isRunLive(const QString &id) const { return m_content.runLiveStateByRunID.value(id); }
    // The page's room above the first row and below the last one (the composer's inset below).
    Q_INVOKABLE double topPadding() const;
    Q_INVOKABLE double bottomPadding(double bottomInset) const;
    Q_INVOKABLE SpawnedSubagentsValue spawnedSubagents(const QString &id) const
    {
        return SpawnedSubagentsValue{ m_content.spawnedSubagentsByRunID.value(id) };
    }

    // The subagent of a shown run with this id as {id, nickname}; empty when no shown run spawned it.
    Q_INVOKABLE QVariant spawnedSubagent(const QString &id) const;
    // Answers the subagent popover's request for a thread's messages (read off the GUI thread).
    Q_INVOKABLE void loadSubagentConversation(SubagentConversationRefresh *refresh, const QString &threadID);
    // A shown plain user message for the long-message sheet: {markdown, reasoningEffort,
    // executionMode, selectedSkills}; empty for any other id.
    Q_INVOKABLE QVariant longMessage(const QString &messageID) const;
    // The same of the subagent conversation the refresh shows.
    Q_INVOKABLE QVariant subagentLongMessage(SubagentConversationRefresh *refresh, const QString &messageID) const;

Q_SIGNALS:
    void inputsChanged();
    void contentChanged();
    void isPageEnabledChanged();

private:
    void messagesChanged();
    void rebuild();
    int totalCount() const;

    const TranscriptViewInputs m_sources;
    SpawnedSubagentLookup m_spawnedSubagents;
    StableMessageIDs m_stableIDs;
    qsizetype m_prefetchedCount = -1;
    QString m_conversationID;
    bool m_isConversationWorking = false;
    QString m_liftOffMessageID;
    QDateTime m_liftOffStartedAt;
    MessageHistoryWindow m_window;
    int m_lastTotal = 0;
    bool m_isPageEnabled = true;
    WebTranscriptContent m_content;
};

#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "viewmodel/conversation/conversation_state.h"
#include "viewmodel/lookups/peer_window.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class Conversation;
class RunActivity;
class Messages;
class PeerRunControl;
class OtherWindows;
class Runs;

// Read-only views of the window's message lists and thread summaries: the messages of a thread or
// a composing context as the chat lists show them (with what a run in flight has not written yet
// laid over them), the lookups of listed and absorbed threads, the run of a thread across
// hand-offs, the preview of a list's latest message. No state of its own; GUI thread.
class MessageViews
{
public:
    MessageViews(const Conversation &conversation, const RunActivity &activity, const Messages &messages,
        const Runs &runs, const OtherWindows &otherWindows);

    QList<ChatMessage> messagesForComposingContext(const QUuid &contextID) const;
    QList<ChatMessage> messagesForThread(const QString &threadID) const;
    // The messages with a run bound to the thread laid over them; unchanged without a run.
    QList<ChatMessage> overlayInFlightRunMessages(const QList<ChatMessage> &messages, const QString &threadID) const;
    // The messages with the run's live card in place, when the run has one shown inline, and the
    // run's steers the messages do not hold yet before it.
    QList<ChatMessage> applyActiveRunRecordToMessages(const QList<ChatMessage> &messages, const QUuid &runID) const;

    // The run bound to the thread, or to a thread it continues; none for a blank id.
    std::optional<QUuid> runIDForThread(const QString &threadID) const;
    // The other window whose run works in the thread; none when no other window runs it.
    std::optional<PeerWindow> peerWindowRunningThread(const QString &threadID) const;
    PeerRunControl *peerRunningThread(const QString &threadID) const;

    // The latest user or assistant text (or finished run summary), cleaned and cut to 800
    // characters; none when no message gives one.
    static std::optional<ChatListMessagePreview> latestMessagePreview(const QList<ChatMessage> &messages);
    // The text without object replacement characters, trimmed and cut to 800 characters; none when
    // nothing is left.
    static std::optional<ChatListMessagePreview> cleanedPreview(
        const QString &text, const std::optional<QDateTime> &time);
    static void appendUniqueProvider(const std::optional<AIProvider> &provider, QList<AIProvider> &providers);

private:
    const Conversation &m_conversation;
    const RunActivity &m_activity;
    const Messages &m_messages;
    const Runs &m_runs;
    const OtherWindows &m_otherWindows;
};

#pragma once

#include "model/agent_run_record.h"
#include "model/ai_provider.h"
#include "model/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

class RunChangesController;
class Conversation;
class ConversationContext;
class Runs;
class Threads;

// What the conversation pane and the message list ask about the runs of the conversation on
// screen. GUI thread; look-ups only, nothing is started here except the diff loads it asks for.
class RunViewQueries
{
public:
    RunViewQueries(const Threads &threads, const Runs &runs, Conversation &conversation, RunChangesController &changes,
        const ConversationContext &context);

    // The window holds a non-empty cached list of the thread's messages.
    bool cachedMessages(const QString &threadID) const;
    // The to-do list of the run working in the conversation on screen, while its record runs and
    // some item is not completed.
    std::optional<QList<AgentTodoItem>> todoItems() const;
    // The provider of the thread on screen; none while composing a new chat.
    std::optional<AIProvider> currentThreadProvider() const;
    // The response backdrop's height as the transcript on screen measured it; changes of 1 point
    // or less are dropped, a report of another transcript is ignored.
    void updateSiriResponseBackdropHeight(const QString &renderID, double height);
    // Asks for the diffs of the finished runs among the messages whose record stores none.
    void prefetchRunFileDiffs(const QList<ChatMessage> &messages);

private:
    const Threads &m_threads;
    const Runs &m_runs;
    Conversation &m_conversation;
    RunChangesController &m_changes;
    const ConversationContext &m_context;
};

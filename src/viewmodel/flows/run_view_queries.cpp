#include "viewmodel/flows/run_view_queries.h"

#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/threads/threads.h"

#include <cmath>

using namespace Qt::StringLiterals;

RunViewQueries::RunViewQueries(const Threads &threads, const Runs &runs, Conversation &conversation,
    RunChangesController &changes, const ConversationContext &context)
    : m_threads(threads)
    , m_runs(runs)
    , m_conversation(conversation)
    , m_changes(changes)
    , m_context(context)
{ }

bool RunViewQueries::cachedMessages(const QString &threadID) const
{
    const auto found = m_conversation.cache().cachedMessagesByThreadID.constFind(threadID);
    return found != m_conversation.cache().cachedMessagesByThreadID.cend() && !found->isEmpty();
}

std::optional<QList<AgentTodoItem>> RunViewQueries::todoItems() const
{
    // The run of the conversation on screen: this window's, else another window's run of the
    // selected thread.
    const RunTableState *runs = &m_runs.state();
    std::optional<QUuid> runID = m_context.currentRunID();
    if (!runID) {
        if (const auto peerRun = m_context.peerRunOfSelectedThread()) {
            runs = &peerRun->owner->runTable();
            runID = peerRun->runID;
        }
    }
    if (!runID)
        return std::nullopt;
    const auto run = runs->runs.constFind(*runID);
    if (run == runs->runs.cend() || !run->activeAgentRun || run->activeAgentRun->status != AgentRunStatus::Running
        || !run->todoItems || run->todoItems->isEmpty())
        return std::nullopt;
    const bool allCompleted = std::all_of(run->todoItems->cbegin(), run->todoItems->cend(),
        [](const AgentTodoItem &item) { return item.status.trimmed().toLower() == "completed"_L1; });
    if (allCompleted)
        return std::nullopt;
    return *run->todoItems;
}

std::optional<AIProvider> RunViewQueries::currentThreadProvider() const
{
    const ConversationState &conversation = m_conversation.state();
    if (conversation.isComposingNewThread.get())
        return std::nullopt;
    if (const auto &selected = conversation.selectedThreadID.get()) {
        for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.id == *selected)
                    return thread.provider;
            }
        }
    }
    if (const auto &thread = conversation.selectedThread.get())
        return thread->provider;
    return std::nullopt;
}

void RunViewQueries::updateSiriResponseBackdropHeight(const QString &renderID, double height)
{
    m_conversation.updateBackdropHeight(renderID, height);
}

void RunViewQueries::prefetchRunFileDiffs(const QList<ChatMessage> &messages)
{
    for (const ChatMessage &message : messages) {
        const AgentRunRecord *record = message.agentRun();
        if (!record || record->status == AgentRunStatus::Running || record->editedFiles.isEmpty()
            || (record->persistedInlineDiffLinesByPath && !record->persistedInlineDiffLinesByPath->isEmpty()))
            continue;
        for (const AgentRunEditedFile &file : record->editedFiles) {
            m_changes.loadRunFileDiff(record->runID, file.path, record->diffBaselineRef, record->diffFinalRef);
        }
    }
}

#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/claude_effort.h"
#include "model/claude_thread_summary.h"
#include "storage/thread_messages_load_result.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

struct RunTableState;

class Threads;
class RunActivity;
class Messages;
class ChatPreviewImageCatalog;
class MessageViews;
class Runs;
class ThreadMetadata;
class WindowPeers;
struct Services;
class ComposerController;
class Conversation;

// Small operations the views of other parts call: attaching files to the composer, the pace and colour of a running
// run's animation, the preview lists of the chat cards, a thread's preview images, a subagent's conversation, a
// thread's project. GUI thread; the reads run on worker threads.
class ViewConveniences
{
public:
    ViewConveniences(const Conversation &conversation, Threads &threads, const RunActivity &activity, const Runs &runs,
        const Messages &messages, const Services &services, ComposerController &composer, const MessageViews &views,
        const WindowPeers &peers, ThreadMetadata &metadata, QObject *window);
    ~ViewConveniences();

    static constexpr qsizetype previewWindow = 48;
    // Copies the files into the attachment store and hands them to the composer; the count added.
    int addComposerAttachments(const QList<QUrl> &urls);

    std::optional<AgentRunRecord> runningAgentRunRecord(const std::optional<QUuid> &runID) const;
    std::optional<ReasoningEnergyTint> runEnergyTint(const std::optional<QUuid> &runID) const;
    std::optional<double> runEnergyIntensity(const std::optional<QUuid> &runID) const;
    // The same over a run table, for a run another window owns.
    static std::optional<AgentRunRecord> runningAgentRunRecord(
        const RunTableState &runs, const std::optional<QUuid> &runID);
    static std::optional<ReasoningEnergyTint> runEnergyTint(
        const RunTableState &runs, const std::optional<QUuid> &runID);
    static std::optional<double> runEnergyIntensity(const RunTableState &runs, const std::optional<QUuid> &runID);
    std::optional<double> runActivityIntensityForThread(const QString &threadID) const;
    std::optional<double> runActivityIntensityForComposingContext(const QUuid &contextID) const;

    // The latest 48 messages of a chat as its card shows them, with what a run has not written yet.
    QList<ChatMessage> displayMessagesForThread(const QString &threadID) const;
    QList<ChatMessage> displayMessagesForComposingContext(const QUuid &contextID) const;
    std::optional<QDateTime> unseenCompletionDateForThread(const QString &threadID) const;

    // Looks for the images of the thread's transcripts (and those it continues); stores them and
    // raises the thread's image revision when they changed.
    void refreshThreadPreviewImagePaths(const QString &threadID);
    // A subagent thread's whole conversation, handed to `done` on the GUI thread; empty for any
    // other thread (nothing is read).
    void loadSubagentConversation(const QString &threadID, std::function<void(QList<ChatMessage>)> done);
    // The whole transcript of a thread. Blocks: call it on a worker thread.
    ThreadMessagesLoadResult loadFullThreadMessages(const ClaudeThreadSummary &thread) const;
    std::optional<QString> projectPathForThread(const std::optional<QString> &threadID) const;

    // Tells the status face that answers changed which no published property announces (a
    // thread's image paths); set by the window.
    std::function<void()> announceChange;

private:
    const Conversation &m_conversation;
    Threads &m_threads;
    const RunActivity &m_activity;
    const Runs &m_runs;
    const Messages &m_messages;
    const Services &m_services;
    ComposerController &m_composer;
    const MessageViews &m_views;
    const WindowPeers &m_peers;
    ThreadMetadata &m_metadata;
    QObject *m_window;
    std::shared_ptr<ChatPreviewImageCatalog> m_imageCatalog;
};

// The animation pace of a run's reasoning effort (1.0 for low up to 3.2 for ultracode).
double energyIntensity(ClaudeEffort effort);

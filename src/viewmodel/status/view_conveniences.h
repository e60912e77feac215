#pragma once

#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "storage/thread_messages_load_result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class Threads;
class ThreadMetadata;
struct Services;
class ComposerController;

// Small operations the views of other parts call: attaching files to the composer, a subagent's conversation, a
// thread's project. GUI thread; the reads run on worker threads.
class ViewConveniences
{
public:
    ViewConveniences(const Threads &threads, const Services &services, ComposerController &composer,
        ThreadMetadata &metadata, QObject *window);
    ~ViewConveniences();

    // Copies the files into the attachment store and hands them to the composer; the count added.
    int addComposerAttachments(const QList<QUrl> &urls);

    // A subagent thread's whole conversation, handed to `done` on the GUI thread; empty for any
    // other thread (nothing is read).
    void loadSubagentConversation(const QString &threadID, std::function<void(QList<ChatMessage>)> done);
    // The whole transcript of a thread. Blocks: call it on a worker thread.
    ThreadMessagesLoadResult loadFullThreadMessages(const ClaudeThreadSummary &thread) const;
    std::optional<QString> projectPathForThread(const std::optional<QString> &threadID) const;

private:
    const Threads &m_threads;
    const Services &m_services;
    ComposerController &m_composer;
    ThreadMetadata &m_metadata;
    QObject *m_window;
};

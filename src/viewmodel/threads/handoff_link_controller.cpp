#include "viewmodel/threads/handoff_link_controller.h"

#include "threads/sidebar_rules.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/threads/sidebar_state.h"

HandoffLinkController::HandoffLinkController(
    SidebarState &sidebar, ThreadMetadata &metadata, Conversation &conversation)
    : m_sidebar(sidebar)
    , m_metadata(metadata)
    , m_conversation(conversation)
{ }

QSet<QString> HandoffLinkController::absorbHandoffPredecessors(const QList<ClaudeThreadFolder> &folders)
{
    const QHash<QString, QString> stored = SidebarRules::handoffLinksFromMetadata(m_metadata.store());
    if (stored.isEmpty())
        return {};
    QHash<QString, QDateTime> dates;
    for (const auto &[threadID, thread] : m_sidebar.absorbedPredecessorThreadsByID.asKeyValueRange())
        dates.insert(threadID, thread.lastMessageAt);
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Primary)
                dates.insert(thread.id, thread.lastMessageAt);
        }
    }
    const QHash<QString, QString> resolved = SidebarRules::resolveHandoffLinks(stored, dates);

    QSet<QString> changed;
    for (const auto &[successor, predecessor] : resolved.asKeyValueRange()) {
        if (stored.value(successor) != predecessor)
            changed.insert(successor);
    }
    if (changed.isEmpty())
        return {};
    QHash<QString, QString> predecessors;
    for (const QString &successor : std::as_const(changed))
        predecessors.insert(successor, resolved.value(successor));
    m_metadata.setPredecessors(predecessors);

    QSet<QString> affected;
    for (const QString &successor : resolved.keys()) {
        QSet<QString> seen;
        QString current = successor;
        bool throughChange = false;
        while (!seen.contains(current)) {
            seen.insert(current);
            if (changed.contains(current)) {
                throughChange = true;
                break;
            }
            if (!resolved.contains(current))
                break;
            current = resolved.value(current);
        }
        if (!throughChange)
            continue;
        affected.insert(successor);
        m_conversation.removeCachedThread(successor);
        m_conversation.cancelPrefetch(successor);
        m_sidebar.historicalChatImagePaths.remove(successor);
        ++m_sidebar.chatImageRevisions[successor];
    }
    return affected;
}

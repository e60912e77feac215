#include "viewmodel/transcript/stable_message_ids.h"

#include <QSet>

namespace {

bool isSameMessage(const ChatMessage &shown, const ChatMessage &message)
{
    if (shown.role != message.role || shown.displayKind.index() != message.displayKind.index())
        return false;
    const AgentRunRecord *shownRun = shown.agentRun();
    const AgentRunRecord *run = message.agentRun();
    if (shownRun && run)
        return !run->runID.isEmpty() && shownRun->runID == run->runID;
    return shown.text.trimmed() == message.text.trimmed();
}

} // namespace

QList<ChatMessage> StableMessageIDs::apply(QList<ChatMessage> messages)
{
    QSet<QString> ids;
    for (const ChatMessage &message : std::as_const(messages))
        ids.insert(message.id);
    // The ids lent before, unless the list holds the lent id itself.
    for (ChatMessage &message : messages) {
        const auto shown = m_shownIDByID.constFind(message.id);
        if (shown != m_shownIDByID.cend() && !ids.contains(*shown))
            message.id = *shown;
    }
    ids.clear();
    for (const ChatMessage &message : std::as_const(messages))
        ids.insert(message.id);
    QSet<QString> previousIDs;
    for (const ChatMessage &message : std::as_const(m_previous))
        previousIDs.insert(message.id);

    qsizetype next = 0; // the first shown message not yet looked at
    for (ChatMessage &message : messages) {
        if (previousIDs.contains(message.id))
            continue;
        for (qsizetype index = next; index < m_previous.size(); ++index) {
            const ChatMessage &shown = m_previous[index];
            if (ids.contains(shown.id) || !isSameMessage(shown, message))
                continue;
            m_shownIDByID.insert(message.id, shown.id);
            ids.insert(shown.id);
            message.id = shown.id;
            next = index + 1;
            break;
        }
    }
    m_previous = messages;
    return messages;
}

void StableMessageIDs::reset()
{
    m_shownIDByID.clear();
    m_previous.clear();
}

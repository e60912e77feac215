#pragma once

#include "model/chat_message.h"

#include <QHash>
#include <QList>
#include <QString>

// Keeps the ids a conversation's messages were first shown with when the same messages come back
// under other ids, as they do when a finished run's thread is read back from its transcript: the
// page then sees the same rows and draws nothing anew. A message is the same when its role and
// kind agree and so does its run (by run id) or else its text; each shown message lends its id
// once, in order, and never to a list that already holds that id. GUI thread.
class StableMessageIDs
{
public:
    QList<ChatMessage> apply(QList<ChatMessage> messages);
    // Another conversation: nothing carries over.
    void reset();

private:
    QHash<QString, QString> m_shownIDByID;
    QList<ChatMessage> m_previous;
};

#pragma once

#include "model/chat_message.h"

#include <QList>
#include <QObject>

// A conversation's messages as one value, oldest first: how a preview is handed what it shows (the
// transcript views name it `chatMessageList`). Copies are cheap (messages share their run records).
struct ChatMessagesValue {
    Q_GADGET
    Q_PROPERTY(int count READ count)

public:
    QList<ChatMessage> messages;

    int count() const { return int(messages.size()); }
    bool operator==(const ChatMessagesValue &) const = default;
};

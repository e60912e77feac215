#pragma once

#include "model/chat_message.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A conversation's messages as one QML value (`chatMessageList`), oldest first: how a preview is
// handed what it shows. Copies are cheap (messages share their run records).
struct ChatMessagesValue {
    Q_GADGET
    QML_VALUE_TYPE(chatMessageList)
    Q_PROPERTY(int count READ count)

public:
    QList<ChatMessage> messages;

    int count() const { return int(messages.size()); }
    bool operator==(const ChatMessagesValue &) const = default;
};

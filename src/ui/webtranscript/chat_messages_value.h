#pragma once

// A conversation's messages (model/chat_messages_value.h) as the transcript views' QML value type:
// a preview takes a chatMessageList.

#include "model/chat_messages_value.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ChatMessagesValueForeign {
    Q_GADGET
    QML_FOREIGN(ChatMessagesValue)
    QML_VALUE_TYPE(chatMessageList)
};

#pragma once

#include "model/chat_message.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a message of the conversation shows, as the views choose its delegate by the "kind" role
// (`roleValue: MessageKind.AgentRun`).
namespace MessageKind {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Plain,
    ToolCall,
    PermissionRequest,
    ToolResult,
    AgentRun,
    TaskNotification,
};
Q_ENUM_NS(Kind)

Kind of(const ChatMessage::DisplayKind &kind);

} // namespace MessageKind

#include "viewmodel/messages/message_kind.h"

namespace MessageKind {

Kind of(const ChatMessage::DisplayKind &kind)
{
    struct Kinds {
        Kind operator()(const ChatMessage::Plain &) const { return Plain; }
        Kind operator()(const ChatMessage::ToolCall &) const { return ToolCall; }
        Kind operator()(const ChatMessage::PermissionRequest &) const { return PermissionRequest; }
        Kind operator()(const ChatMessage::ToolResult &) const { return ToolResult; }
        Kind operator()(const ChatMessage::AgentRun &) const { return AgentRun; }
        Kind operator()(const ChatMessage::TaskNotification &) const { return TaskNotification; }
    };
    return std::visit(Kinds{}, kind);
}

} // namespace MessageKind

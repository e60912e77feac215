#include "ui/timeline/message_bubble_presentation.h"

#include "model/run_timeline_records.h"

using namespace Qt::StringLiterals;

MessageBubblePresentation::MessageBubblePresentation(QObject *parent)
    : QObject(parent)
{ }

void MessageBubblePresentation::setMessage(const ChatMessageValue &message)
{
    const bool showsRun = m_message.message.agentRun() || message.message.agentRun();
    const bool runChanges = showsRun && !(m_hasMessage && m_message.message.displayKind == message.message.displayKind);
    m_message = message;
    m_hasMessage = true;
    Q_EMIT messageChanged();
    update();
    if (runChanges)
        Q_EMIT runChanged();
}

void MessageBubblePresentation::setShowImages(bool show)
{
    if (show == m_showImages)
        return;
    m_showImages = show;
    update();
}

void MessageBubblePresentation::setMarkdownEnabled(bool enabled)
{
    if (enabled == m_markdownEnabled)
        return;
    m_markdownEnabled = enabled;
    update();
}

void MessageBubblePresentation::update()
{
    BubbleRenderSignature signature = BubbleRenderSignature::of(m_message.message, m_showImages, m_markdownEnabled);
    if (m_hasSignature && signature == m_signature)
        return;
    m_hasSignature = true;
    m_signature = std::move(signature);
    m_traits = MessageBubbleTraits::of(m_message.message, m_showImages);
    Q_EMIT changed();
}

MessageBubblePresentation::DisplayKind MessageBubblePresentation::kind() const
{
    return DisplayKind(m_message.message.displayKind.index());
}

MessageBubblePresentation::Layout MessageBubblePresentation::layout() const
{
    switch (kind()) {
    case DisplayKind::ToolCall:
    case DisplayKind::ToolResult:
    case DisplayKind::TaskNotification:
        return Layout::Bare;
    case DisplayKind::PermissionRequest:
        return permissionRequest().isPending() ? Layout::PendingPermission : Layout::Chromed;
    case DisplayKind::Plain:
    case DisplayKind::AgentRun:
        break;
    }
    return Layout::Chromed;
}

MessageBubblePresentation::BubbleStyle MessageBubblePresentation::bubbleStyle() const
{
    if (m_traits.isGauntletUserMessage)
        return BubbleStyle::Gauntlet;
    if (m_traits.userEffortTint)
        return *m_traits.userEffortTint == ReasoningEnergyTint::Purple ? BubbleStyle::Purple : BubbleStyle::Blue;
    return BubbleStyle::Glass;
}

QString MessageBubblePresentation::markdownText() const
{
    const ChatMessage &message = m_message.message;
    if (const auto *call = std::get_if<ChatMessage::ToolCall>(&message.displayKind))
        return MessageBubbleTraits::toolCallSummary(call->command);
    if (const auto *result = std::get_if<ChatMessage::ToolResult>(&message.displayKind))
        return result->summary;
    if (std::holds_alternative<ChatMessage::Plain>(message.displayKind) && !m_traits.isUser)
        return message.text;
    return {};
}

QString MessageBubblePresentation::userText() const
{
    return m_traits.isUser ? m_message.message.text : QString();
}

bool MessageBubblePresentation::showsImageStrip() const
{
    return m_showImages && !m_traits.imageAttachmentPaths.isEmpty();
}

QStringList MessageBubblePresentation::chipPaths() const
{
    if (kind() != DisplayKind::Plain || !m_traits.isUser)
        return {};
    return showsImageStrip() ? m_traits.otherAttachmentPaths : m_message.message.attachmentPaths;
}

QStringList MessageBubblePresentation::chipNames() const
{
    QStringList names;
    for (const QString &path : chipPaths())
        names.append(RunTimeline::fileNameOrPath(path));
    return names;
}

bool MessageBubblePresentation::showsBubbleUnderImages() const
{
    const ChatMessage &message = m_message.message;
    return showsImageStrip()
        && (!message.selectedSkills.isEmpty() || !m_traits.otherAttachmentPaths.isEmpty() || !message.text.isEmpty());
}

QStringList MessageBubblePresentation::skillNames() const
{
    const ChatMessage &message = m_message.message;
    if (kind() != DisplayKind::Plain || !m_traits.isUser
        || message.text.size() > MessageBubbleTraits::longUserTextLength)
        return {};
    QStringList names;
    for (const ChatMessage::SelectedSkill &skill : message.selectedSkills)
        names.append(skill.displayName);
    return names;
}

bool MessageBubblePresentation::isLongUserText() const
{
    return m_traits.isLongUserText;
}

bool MessageBubblePresentation::showsModelBadge() const
{
    return m_traits.isUser && !modelBadgeLabel().isEmpty();
}

QString MessageBubblePresentation::modelBadgeLabel() const
{
    return m_message.message.modelLabel.value_or(QString()).trimmed();
}

QString MessageBubblePresentation::modelBadgeDetail() const
{
    if (m_traits.isGauntletUserMessage)
        return u"Gauntlet"_s;
    if (const auto effort = m_message.message.reasoningEffort)
        return displayName(*effort);
    return {};
}

AgentRunValue MessageBubblePresentation::run() const
{
    if (const auto *run = std::get_if<ChatMessage::AgentRun>(&m_message.message.displayKind))
        return AgentRunValue{ run->record };
    return {};
}

TaskNotificationValue MessageBubblePresentation::taskNotification() const
{
    if (const auto *task = std::get_if<ChatMessage::TaskNotification>(&m_message.message.displayKind))
        return TaskNotificationValue{ task->info };
    return {};
}

PermissionRequestValue MessageBubblePresentation::permissionRequest() const
{
    if (const auto *request = std::get_if<ChatMessage::PermissionRequest>(&m_message.message.displayKind))
        return PermissionRequestValue{ *request };
    return {};
}

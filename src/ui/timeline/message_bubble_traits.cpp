#include "ui/timeline/message_bubble_traits.h"

#include "messages/chat_attachment_image_cache.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

MessageBubbleTraits MessageBubbleTraits::of(const ChatMessage &message, bool showImages)
{
    MessageBubbleTraits traits;
    traits.isUser = message.role == ChatMessage::Role::User;
    traits.isGauntletUserMessage = traits.isUser && message.executionMode == ChatExecutionMode::Gauntlet;
    if (traits.isUser && !traits.isGauntletUserMessage && message.reasoningEffort)
        traits.userEffortTint
            = usesPurpleTint(*message.reasoningEffort) ? ReasoningEnergyTint::Purple : ReasoningEnergyTint::Blue;
    traits.isTintedBubble = traits.userEffortTint.has_value() || traits.isGauntletUserMessage;
    const bool isPlain = std::holds_alternative<ChatMessage::Plain>(message.displayKind);
    if (isPlain) {
        for (const QString &path : message.attachmentPaths)
            (ChatAttachmentImageCache::isImageFilePath(path) ? traits.imageAttachmentPaths
                                                             : traits.otherAttachmentPaths)
                .append(path);
    }
    const bool showsImageStrip = showImages && !traits.imageAttachmentPaths.isEmpty();
    traits.isLongUserText = isPlain && traits.isUser && !showsImageStrip && message.text.size() > longUserTextLength;
    if (traits.isUser)
        traits.showsBubbleChrome = !isPlain || (!showsImageStrip && !traits.isLongUserText);
    traits.constrainsBubbleWidth = traits.isUser;
    return traits;
}

std::optional<QString> MessageBubbleTraits::openedApplicationName(const QString &trimmedCommand)
{
    constexpr QStringView openApplication = u"open -a ";
    if (!trimmedCommand.startsWith(openApplication))
        return std::nullopt;
    const QString rest = trimmedCommand.mid(openApplication.size()).trimmed();
    if (rest.size() >= 2 && rest.startsWith(u'"') && rest.endsWith(u'"'))
        return rest.mid(1, rest.size() - 2);
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

QString MessageBubbleTraits::toolCallSummary(const QString &command)
{
    const QString trimmed = command.trimmed();
    if (trimmed.isEmpty())
        return u"Ran a command"_s;
    if (const auto application = openedApplicationName(trimmed))
        return "Opened "_L1 + *application;
    static const QRegularExpression whiteSpace(u"\\s+"_s);
    const QString oneLine = QString(trimmed).replace(u'\n', u' ').replace(whiteSpace, u" "_s).trimmed();
    if (oneLine.size() > 120)
        return "Ran "_L1 + oneLine.left(117) + "..."_L1;
    return "Ran "_L1 + oneLine;
}

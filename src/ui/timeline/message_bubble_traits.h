#pragma once

#include "model/chat_message.h"
#include "model/claude_effort.h"

#include <QString>
#include <QStringList>

#include <optional>

// How one message is laid out as a bubble of the native message list, decided from its role,
// display kind, execution mode, effort and attachments and from the show-images setting. Pure; any
// thread.
struct MessageBubbleTraits {
    // A plain user text longer than this (UTF-16 units) is shown collapsed, without bubble chrome.
    static constexpr qsizetype longUserTextLength = 2500;

    bool isUser = false;
    bool isGauntletUserMessage = false; // a user message of a Gauntlet thread
    std::optional<ReasoningEnergyTint> userEffortTint; // a user message's effort (not Gauntlet)
    bool isTintedBubble = false; // an effort tint or Gauntlet: white text on a coloured bubble
    QStringList imageAttachmentPaths; // plain messages only, in order
    QStringList otherAttachmentPaths;
    bool isLongUserText = false;
    bool showsBubbleChrome = false; // user bubbles, unless images or a long text stand alone
    bool constrainsBubbleWidth = false; // user bubbles are at most the list's bubble width

    bool operator==(const MessageBubbleTraits &) const = default;

    static MessageBubbleTraits of(const ChatMessage &message, bool showImages);

    // The one line a tool call shows: "Ran a command" for a blank command, "Opened <app>" for
    // `open -a <app>`, else "Ran " and the command on one line, cut to 117 characters and "..."
    // when longer than 120.
    static QString toolCallSummary(const QString &command);
    // The application of a trimmed `open -a <name>` command (quotes around the name dropped).
    static std::optional<QString> openedApplicationName(const QString &trimmedCommand);
};

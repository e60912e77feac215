import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// The content of a message bubble by its display kind: markdown for assistant text and tool lines,
// the run's view, the task card, the permission card, or the user's own text with its files.
Item {
    id: root

    required property MessageBubblePresentation bubble
    required property TimelineHost host
    required property real maxWidth
    required property real radius
    required property color textColor
    required property color secondaryColor
    required property color linkColor

    signal permissionAnswered(string requestId, int decision)

    // Only a user's bubble fits its content; every other kind takes the row's width.
    implicitWidth: root.bubble.isUser && loader.item ? (loader.item as Item).implicitWidth : 0
    implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0
    height: implicitHeight

    Loader {
        id: loader

        width: root.width
        sourceComponent: {
            switch (root.bubble.kind) {
            case MessageBubblePresentation.AgentRun:
                return runView;
            case MessageBubblePresentation.TaskNotification:
                return taskCard;
            case MessageBubblePresentation.PermissionRequest:
                return permissionCard;
            case MessageBubblePresentation.Plain:
                return root.bubble.isUser ? userContent : answerText;
            default:
                return toolText;
            }
        }
    }
    // The kinds' views are made by the loader, which Qt 6.4 does not allow for bound components.
    // qmllint disable unqualified
    // An assistant's text, collapsed to a preview past 2500 UTF-16 units; a tool line in the
    // secondary colour.
    Component {
        id: answerText

        CollapsibleChatMarkdownView {
            width: root.width
            markdown: root.bubble.markdownText
            textColor: root.textColor
            linkColor: root.linkColor
        }
    }
    Component {
        id: toolText

        ChatMarkdownView {
            width: root.width
            markdown: root.bubble.markdownText
            textColor: Theme.secondaryText
            linkColor: root.linkColor
            allowsDeferredRendering: true
        }
    }
    Component {
        id: runView

        AgentRunMessageView {
            width: root.width
            run: root.bubble.run
            host: root.host
        }
    }
    Component {
        id: taskCard

        TaskNotificationCard {
            width: root.width
            info: root.bubble.taskNotification
        }
    }
    Component {
        id: permissionCard

        PermissionRequestCard {
            width: root.width
            request: root.bubble.permissionRequest
            textColor: root.textColor
            secondaryColor: root.secondaryColor
            onAnswered: (requestId, decision) => root.permissionAnswered(requestId, decision)
        }
    }
    Component {
        id: userContent

        UserMessageContent {
            width: root.width
            bubble: root.bubble
            maxWidth: root.maxWidth
            radius: root.radius
            textColor: root.textColor
        }
    }
    // qmllint enable unqualified
}

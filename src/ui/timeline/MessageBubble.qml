import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// One message of the native message list. A user message sits at the trailing edge on its bubble
// (glass, an effort's tint or Gauntlet's night) with the model badge on hover; an assistant text,
// a run, a tool line or a task card sits at the leading edge without chrome; a permission that waits
// for an answer shows its card on glass. A new row fades in while rising 18 points, unless
// `skipEntryAnimation` or reduced motion. Answers of the permission card come out as
// `permissionAnswered`.
Item {
    id: root

    required property chatMessage message
    required property TimelineHost host
    property bool skipEntryAnimation: false
    property real bubbleCornerRadius: 18
    property real maxBubbleWidth: 540
    property bool hasAppeared: false
    readonly property bool animatesEntry: !root.skipEntryAnimation && !MotionPreferences.reduceMotion
    readonly property color textColor: bubble.isTinted ? "white" : Theme.primaryText
    readonly property color linkColor: bubble.isTinted ? Qt.rgba(1, 1, 1, 0.92) : Theme.accent
    readonly property color secondaryColor: bubble.isTinted ? Qt.rgba(1, 1, 1, 0.82)
        : TimelineStyle.faded(Theme.secondaryText, 0.82)
    readonly property real contentMaxWidth: bubble.constrainsBubbleWidth
        ? Math.min(root.maxBubbleWidth, root.width - 60) : root.width

    signal permissionAnswered(string requestId, int decision)

    implicitHeight: stack.height
    Component.onCompleted: root.hasAppeared = true

    MessageBubblePresentation {
        id: bubble

        objectName: "bubblePresentation"
        message: root.message
        showImages: ChatDisplaySettings.showImages
        markdownEnabled: ChatDisplaySettings.markdownEnabled
    }

    Item {
        id: stack

        readonly property real inset: bubble.layout === MessageBubblePresentation.PendingPermission ? 14
            : bubble.showsBubbleChrome ? 13 : 0
        readonly property real insetY: bubble.layout === MessageBubblePresentation.PendingPermission ? 12
            : bubble.showsBubbleChrome ? 10 : 0

        x: bubble.isUser ? root.width - width : 0
        width: bubble.isUser ? Math.min(root.contentMaxWidth, content.implicitWidth + 2 * inset) : root.width
        height: content.height + 2 * insetY
        opacity: root.animatesEntry && !root.hasAppeared ? 0 : 1
        transform: Translate {
            y: root.animatesEntry && !root.hasAppeared ? 18 : 0

            Behavior on y {
                enabled: root.animatesEntry
                NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
            }
        }

        Behavior on opacity {
            enabled: root.animatesEntry
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }

        // The chrome behind a bubble and the permission card's glass are made only for the rows
        // that show them: most rows of a thread are answers and runs without either. (Qt 6.4 cannot
        // make a bound component from a loader, so these reach the bubble's ids by name.)
        // qmllint disable unqualified
        Loader {
            anchors.fill: parent
            active: bubble.showsBubbleChrome && bubble.layout === MessageBubblePresentation.Chromed

            sourceComponent: BubbleBackground {
                bubbleStyle: bubble.bubbleStyle
                isUser: bubble.isUser
                radius: root.bubbleCornerRadius
            }
        }
        Loader {
            anchors.fill: parent
            active: bubble.layout === MessageBubblePresentation.PendingPermission

            sourceComponent: Item {
                GlassSurface {
                    anchors.fill: parent
                    radius: root.bubbleCornerRadius
                }
                Rectangle {
                    anchors.fill: parent
                    radius: root.bubbleCornerRadius
                    color: "transparent"
                    border.width: 1
                    border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
                }
            }
        }
        // qmllint enable unqualified
        MessageBubbleContent {
            id: content

            x: stack.inset
            y: stack.insetY
            width: stack.width - 2 * stack.inset
            bubble: bubble
            host: root.host
            maxWidth: root.contentMaxWidth - 2 * stack.inset
            radius: root.bubbleCornerRadius
            textColor: root.textColor
            secondaryColor: root.secondaryColor
            linkColor: root.linkColor
            onPermissionAnswered: (requestId, decision) => root.permissionAnswered(requestId, decision)
        }
        // qmllint disable unqualified
        // The model badge and the hover that shows it, only on a bubble that has one.
        Loader {
            anchors.fill: parent
            active: bubble.showsModelBadge

            sourceComponent: Item {
                HoverHandler {
                    id: hover

                    enabled: bubble.layout === MessageBubblePresentation.Chromed
                }
                ModelBadge {
                    objectName: "modelBadge"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    y: -9
                    label: bubble.modelBadgeLabel
                    detail: bubble.modelBadgeDetail
                    detailColor: bubble.bubbleStyle === MessageBubblePresentation.Gauntlet
                        ? TimelineStyle.gauntletViolet
                        : bubble.bubbleStyle === MessageBubblePresentation.Purple ? TimelineStyle.purple
                        : TimelineStyle.blue
                    hovering: hover.hovered
                }
            }
        }
        // qmllint enable unqualified
    }
}

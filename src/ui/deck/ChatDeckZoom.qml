import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The chat area as the deck zooms out of it and back: its content shrinks onto the deck's card
// (the anchor) as `progress` goes from 0 to 1, cropped to a rounded rectangle with a depth shadow,
// and fades out near the end unless it zooms into a picked chat (then `handoffProgress` is its
// opacity). At progress 0 the content is drawn as it is, so the zoom can stay applied.
Item {
    id: root

    required property real progress
    required property ChatDeckAnchorModel anchorModel
    // The chat area in the anchor's coordinate space.
    required property rect contentFrame
    required property bool isZoomingIntoChat
    required property real handoffProgress
    property bool usesPortal: false
    property bool reducesMotion: MotionPreferences.reduceMotion
    default property alias content: chat.data

    readonly property var step: ChatDeckViews.zoomStep(root.progress, root.anchorModel.hasRect, root.anchorModel.rect,
                                                       root.contentFrame, root.usesPortal, root.isZoomingIntoChat,
                                                       root.handoffProgress, root.reducesMotion)
    readonly property bool isCropped: root.step.localClipSize.width < root.width
                                      || root.step.localClipSize.height < root.height

    opacity: root.step.opacity

    // The crop's frame, scaled about the chat's centre and moved: the shadows (drawn first, below
    // the chat) and the chat itself follow it.
    Item {
        id: frame

        readonly property real cornerRadius: Math.min(root.step.localCornerRadius, width / 2, height / 2)

        anchors.centerIn: parent
        width: Math.min(root.width, root.step.localClipSize.width)
        height: Math.min(root.height, root.step.localClipSize.height)
        transform: [
            Scale {
                origin.x: frame.width / 2
                origin.y: frame.height / 2
                xScale: root.step.scale
                yScale: root.step.scale
            },
            Translate {
                x: root.step.offset.x
                y: root.step.offset.y
            }
        ]

        ChatDeckShadow {
            anchors.fill: parent
            radius: frame.cornerRadius
            blur: 8 * root.step.depth
            offsetY: 4 * root.step.depth
            color: Qt.rgba(0, 0, 0, 0.16 * root.step.depth)
        }
        ChatDeckShadow {
            anchors.fill: parent
            radius: frame.cornerRadius
            blur: 36 * root.step.depth
            offsetY: 20 * root.step.depth
            color: Qt.rgba(0, 0, 0, 0.2 * root.step.depth)
        }
        Item {
            id: crop

            anchors.fill: parent
            clip: root.isCropped
            layer.enabled: frame.cornerRadius > 0 && !RenderCapabilities.usesPlainEffects
            // qmllint disable unqualified
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: crop.width
                    height: crop.height
                    radius: frame.cornerRadius
                }
            }
            // qmllint enable unqualified

            Item {
                id: chat

                x: -frame.x
                y: -frame.y
                width: root.width
                height: root.height
            }
        }
    }
}

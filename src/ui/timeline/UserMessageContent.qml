import QtQuick
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// What the user sent, aligned to the trailing edge: the pictures (one as a card, more as a fan, each
// drawn upright through the capped image cache and opening its large preview on a click), then (on
// a bubble of its own under them) the chosen skills, the other files and the text; without pictures
// just those rows, on the chrome the message bubble draws.
Column {
    id: root

    required property MessageBubblePresentation bubble
    required property real maxWidth
    required property real radius
    required property color textColor

    spacing: 10

    // The pictures and the bubble under them, made only for a message that has some. (Qt 6.4 cannot
    // make a bound component from a loader, so these reach the content by name.)
    // qmllint disable unqualified
    Loader {
        anchors.right: parent.right
        active: root.bubble.showsImageStrip
        visible: active
        width: root.maxWidth

        sourceComponent: ChatAttachmentImageStripView {
            objectName: "userImageStrip"
            width: root.maxWidth
            height: implicitHeight
            paths: root.bubble.showsImageStrip ? root.bubble.imagePaths : []
            maxWidth: root.maxWidth
        }
    }
    Item {
        anchors.right: parent.right
        visible: !root.bubble.showsImageStrip || root.bubble.showsBubbleUnderImages
        width: rows.width + (root.bubble.showsImageStrip ? 26 : 0)
        height: rows.height + (root.bubble.showsImageStrip ? 20 : 0)

        Loader {
            anchors.fill: parent
            active: root.bubble.showsImageStrip

            sourceComponent: BubbleBackground {
                bubbleStyle: root.bubble.bubbleStyle
                isUser: true
                radius: root.radius
            }
        }
        // qmllint enable unqualified
        Column {
            id: rows

            anchors.centerIn: parent
            width: Math.min(root.maxWidth - (root.bubble.showsImageStrip ? 26 : 0),
                Math.max(skills.implicitWidth, chips.implicitWidth, userText.implicitWidth))
            spacing: 8

            Flow {
                id: skills

                anchors.right: parent.right
                visible: root.bubble.skillNames.length > 0
                width: Math.min(implicitWidth, rows.width)
                spacing: 6

                Repeater {
                    model: root.bubble.skillNames

                    AttachmentChip {
                        required property string modelData

                        name: modelData
                    }
                }
            }
            Flow {
                id: chips

                anchors.right: parent.right
                visible: root.bubble.chipNames.length > 0
                width: Math.min(implicitWidth, rows.width)
                spacing: 8

                Repeater {
                    model: root.bubble.chipNames

                    AttachmentChip {
                        required property string modelData

                        name: modelData
                    }
                }
            }
            TimelineMarkdownText {
                id: userText

                visible: root.bubble.userText.length > 0
                width: Math.min(implicitWidth, rows.width)
                markdown: root.bubble.userText
                color: root.textColor
            }
        }
    }
}

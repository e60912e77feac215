import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript
import Corvane.Ui.Notch

// A live, read-only preview of a chat under its circle: the chat's transcript on an opaque card,
// with its folder and title over the top. A click anywhere opens the chat; the pointer over it
// keeps it open.
Item {
    id: root

    required property NotchChatPreviewViewModel preview
    // Which of the chat's runs are live; none known without it.
    property TimelineHost host: null

    signal selected
    signal pointerInsideChanged(bool inside)

    Accessible.role: Accessible.Button
    Accessible.name: root.preview.accessibleLabel
    Accessible.description: root.preview.toolTip
    Accessible.onPressAction: root.selected()

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Theme.windowBackground
    }

    Item {
        anchors.fill: parent
        anchors.margins: 1
        clip: true

        ChatTranscriptPreviewView {
            objectName: "notchChatPreviewTranscript"
            anchors.fill: parent
            messages: root.preview.messages
            conversationID: root.preview.conversationID
            renderCacheIdentity: root.preview.renderCacheIdentity
            isLive: root.preview.isLive
            host: root.host
            contentTopPadding: root.preview.contentTopPadding
            contentBottomPadding: root.preview.contentBottomPadding
            Accessible.ignored: true
            onSiriBackdropHeightChanged: height => root.preview.reportBackdropHeight(height)
        }

        // The header: the folder over the title, on a fade from the card's colour.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64
            gradient: Gradient {
                GradientStop { position: 0.6; color: Theme.windowBackground }
                GradientStop { position: 1; color: "transparent" }
            }

            Column {
                x: 18
                y: 12
                width: parent.width - 36
                spacing: 2

                PlainText {
                    width: parent.width
                    text: root.preview.folderTitle
                    elide: Text.ElideRight
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
                PlainText {
                    objectName: "notchChatPreviewTitle"
                    width: parent.width
                    text: root.preview.title
                    elide: Text.ElideRight
                    color: Theme.primaryText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Theme.glassStroke
    }

    // Over everything: the page is read-only, a click opens the chat.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onContainsMouseChanged: root.pointerInsideChanged(containsMouse)
        onClicked: root.selected()
    }
}

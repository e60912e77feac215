import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The face of a deck card: the surface, the header line, the title, the latest message fading out
// at the bottom, and the peek of the latest pictures in the bottom-right corner.
Item {
    id: root

    required property string title
    required property string folderTitle
    required property string age
    required property string previewText
    required property bool isDraftPreview
    required property int status
    required property list<string> providers
    required property string providersLabel
    required property list<string> peekPaths
    required property bool isSelected
    required property bool isHovering
    // The text fades out while the card flies into the chat; its bare surface shows instead.
    property real contentOpacity: 1
    property real cornerRadius: 20

    clip: true

    ChatDeckSurfaceBackground {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        isSelected: root.isSelected
        isHovering: root.isHovering
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 0
        opacity: root.contentOpacity

        ChatDeckCardHeader {
            Layout.fillWidth: true
            providers: root.providers
            providersLabel: root.providersLabel
            folderTitle: root.folderTitle
            age: root.age
            status: root.status
            isSelected: root.isSelected
        }
        PlainText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: root.title
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.95)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        PlainText {
            id: preview

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 10
            text: root.previewText
            font.pixelSize: 13
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.2 + 2.5)
            color: Qt.rgba(1, 1, 1, root.isDraftPreview ? 0.36 : 0.58)
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
            clip: true
            Accessible.ignored: true

            // Long text fades out towards the card's bottom edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Math.min(parent.height, 28)
                visible: preview.truncated || preview.contentHeight > preview.height
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: root.isSelected ? Qt.rgba(0.085, 0.085, 0.085, 1) : Qt.rgba(0.058, 0.058, 0.058, 1) }
                }
            }
        }
    }
    ChatDeckCardImagePeek {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.bottom: parent.bottom
        visible: root.peekPaths.length > 0
        opacity: root.contentOpacity
        paths: root.peekPaths
        thumbnailWidth: 62
        thumbnailHeight: 52
        visibleHeight: 44
    }
}

import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// An image as large as its frame allows, rounded, with a hairline border and a round close button
// at its top right. Taps on the image do nothing. The preview shows until the full image arrives.
Item {
    id: root

    required property string path
    property real previewPixelSize: 440
    property real cornerRadius: 24
    signal closeRequested

    Accessible.role: Accessible.Graphic
    Accessible.name: AttachmentImageLayout.fileName(root.path)

    TapHandler {}

    AttachmentImageItem {
        anchors.fill: parent
        path: root.path
        pixelSize: root.previewPixelSize
        radius: root.cornerRadius
        visible: full.status !== AttachmentImageItem.Ready
    }
    AttachmentImageItem {
        id: full

        objectName: "fullResolutionImage"
        anchors.fill: parent
        path: root.path
        fullResolution: true
        radius: root.cornerRadius
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }

    ScaleOnPressButton {
        objectName: "previewCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 14
        width: 40
        height: 40
        pressedScale: 0.94
        pressedOpacity: 0.8
        duration: 0.12
        Accessible.name: qsTr("Close")
        onClicked: root.closeRequested()

        contentItem: Item {
            GlassSurface {
                anchors.fill: parent
                radius: width / 2
            }
            Symbol {
                anchors.centerIn: parent
                name: "xmark"
                color: Theme.primaryText
                width: 13
                height: 13
            }
        }
        background: null
    }
}

import QtQuick
import Corvane.Ui.RichContent

// The images attached to a message, right-aligned: one image as a card (at most 260 wide and 220
// high), two or more as a fan of the first five.
Item {
    id: root

    required property list<string> paths
    property real maxWidth: 600

    implicitWidth: root.maxWidth
    implicitHeight: root.paths.length === 1 ? single.implicitHeight : fan.implicitHeight

    ChatAttachmentImageCard {
        id: single

        visible: root.paths.length === 1
        anchors.right: parent.right
        width: Math.min(implicitWidth, Math.min(root.maxWidth, 260))
        height: implicitHeight
        path: root.paths.length === 1 ? root.paths[0] : ""
        maxWidth: Math.min(root.maxWidth, 260)
        maxHeight: 220
    }
    StackedImageFanView {
        id: fan

        visible: root.paths.length !== 1
        anchors.right: parent.right
        width: implicitWidth
        height: implicitHeight
        paths: root.paths.length !== 1 ? root.paths : []
        maxWidth: root.maxWidth
    }
}

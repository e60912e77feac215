import QtQuick
import QtQuick.Window
import Corvane.Ui.RichContent

// The large preview of an attachment image: a borderless floating panel centred on the screen the
// user works on, as large as fits in 70 % of it. It closes (once) on its close button, when another
// window becomes active, or on a press anywhere else in the application. The card's image item makes
// the panel's controller.
Window {
    id: root

    // Its size, place and closing; the path and pixel size it shows.
    required property ImagePreviewPanelViewModel controller
    property size previewPixelSize

    function present(nearWindow) {
        root.controller.show(nearWindow);
    }

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: root.controller.previewSize.width
    height: root.controller.previewSize.height
    title: qsTr("Image preview")

    Binding {
        target: root.controller
        property: "panel"
        value: root
    }

    ChatAttachmentImageFullView {
        anchors.fill: parent
        path: root.controller.path
        previewPixelSize: root.previewPixelSize.width
        cornerRadius: 24
        onCloseRequested: root.controller.close()
    }
}

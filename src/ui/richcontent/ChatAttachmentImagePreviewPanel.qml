import QtQuick
import QtQuick.Window
import Corvane.Ui.RichContent

// The large preview of an attachment image: a borderless floating panel centred on the screen the
// user works on, as large as fits in 70 % of it. It closes (once) on its close button, when another
// window becomes active, or on a press anywhere else in the application.
Window {
    id: root

    required property string path
    property size previewPixelSize
    signal panelClosed

    function present(nearWindow) {
        controller.show(nearWindow);
    }

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: controller.previewSize.width
    height: controller.previewSize.height
    title: qsTr("Image preview")

    ImagePreviewPanelViewModel {
        id: controller

        path: root.path
        imagePixelSize: root.previewPixelSize
        panel: root
        onClosed: root.panelClosed()
    }

    ChatAttachmentImageFullView {
        anchors.fill: parent
        path: root.path
        previewPixelSize: root.previewPixelSize.width
        cornerRadius: 24
        onCloseRequested: controller.close()
    }
}

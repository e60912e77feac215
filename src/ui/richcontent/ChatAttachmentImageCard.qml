import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// One attached image: its preview, sized to what the card draws, which opens the large preview on
// a click ("Open larger preview"); until the preview arrives (or when the file does not decode), a
// placeholder with the file's name. The preview loads while the card is shown; a card that goes
// closes its large preview.
Item {
    id: root

    required property string path
    property real maxWidth: 260
    property real maxHeight: 220
    property bool fillsFrame: false
    readonly property real screenScale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 2
    readonly property real imageWidth: Math.min(root.maxWidth, 340)
    readonly property bool isShowingPreview: preview.status === AttachmentImageItem.Ready
    readonly property bool isPreviewOpen: preview.largerPreview !== null && !preview.largerPreview.hasClosed

    implicitWidth: root.isShowingPreview ? preview.width : placeholder.width
    implicitHeight: root.isShowingPreview ? preview.height : placeholder.height

    function openLargerPreview() {
        if (!root.isShowingPreview)
            return;
        preview.openLargerPreview();
        const panel = panelLoader.item as ChatAttachmentImagePreviewPanel;
        if (panel)
            panel.present(root.Window.window);
    }

    onVisibleChanged: if (!visible) preview.closeLargerPreview()

    // The shadow under the picture.
    Rectangle {
        visible: root.isShowingPreview
        x: preview.x
        y: preview.y + 8
        width: preview.width
        height: preview.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.24)
        opacity: 0.5
        scale: button.scale
    }
    AttachmentImageItem {
        id: preview

        readonly property real aspect: imageSize.width > 0 ? imageSize.height / imageSize.width : 1

        objectName: "attachmentPreview"
        width: root.imageWidth
        height: root.fillsFrame ? root.maxHeight : root.imageWidth * aspect
        path: root.path
        pixelSize: AttachmentImageLayout.previewPixelSize(root.maxWidth, root.maxHeight, root.fillsFrame, root.screenScale)
        fillsFrame: root.fillsFrame
        radius: 16
        scale: button.scale
        // Kept visible while it loads (it loads only while shown); drawn once its image is there.
        opacity: root.isShowingPreview ? button.opacity : 0
        Accessible.ignored: true
    }
    // The picture is the button: it shrinks a little while pressed.
    ScaleOnPressButton {
        id: button

        objectName: "attachmentImageButton"
        visible: root.isShowingPreview
        width: preview.width
        height: preview.height
        pressedScale: 0.96
        pressedOpacity: 1.0
        duration: 0.16
        hoverEnabled: true
        Accessible.name: qsTr("Open larger preview")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Open larger preview")
        ToolTip.delay: 600
        onClicked: root.openLargerPreview()
    }

    Rectangle {
        id: placeholder

        objectName: "attachmentPlaceholder"
        visible: !root.isShowingPreview
        width: Math.min(root.maxWidth, 250)
        height: 76
        radius: 12
        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.12)
        Accessible.role: Accessible.StaticText
        Accessible.name: name.text

        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 24)
            spacing: 8

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "photo"
                color: Theme.secondaryText
                width: 14
                height: 14
            }
            PlainText {
                id: name

                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, placeholder.width - 24 - 22)
                text: AttachmentImageLayout.fileName(root.path)
                color: Theme.secondaryText
                font.pixelSize: 11
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }

    Loader {
        id: panelLoader

        active: root.isPreviewOpen

        // qmllint disable unqualified
        sourceComponent: ChatAttachmentImagePreviewPanel {
            controller: preview.largerPreview
            previewPixelSize: preview.imageSize
        }
        // qmllint enable unqualified
    }
}

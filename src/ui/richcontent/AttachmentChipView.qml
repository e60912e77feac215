import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// One attached file as a compact glass chip: a 26-point thumbnail (or a file mark), the file's name
// (at most 120 wide, cut in the middle) and, when the file can be removed, a remove button.
Item {
    id: root

    required property string path
    // The thumbnail to show: an image file's preview from the attachment image cache; none shows
    // the file mark.
    property bool hasThumbnail: false
    property bool isRemovable: false
    signal removeRequested

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: name.text

    GlassSurface {
        anchors.fill: parent
        radius: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 6

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26

            AttachmentImageItem {
                id: thumbnail

                objectName: "chipThumbnail"
                anchors.fill: parent
                // Kept visible while it loads (it loads only while shown); drawn once its image is there.
                opacity: root.hasThumbnail && status === AttachmentImageItem.Ready ? 1 : 0
                path: root.hasThumbnail ? root.path : ""
                pixelSize: 52
                fillsFrame: true
                radius: 5
            }
            Symbol {
                anchors.fill: parent
                anchors.margins: 2
                visible: thumbnail.opacity === 0
                name: "doc"
                color: Theme.secondaryText
            }
        }
        PlainText {
            id: name

            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 120)
            text: AttachmentImageLayout.fileName(root.path)
            color: Theme.primaryText
            font.pixelSize: 11
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        T.AbstractButton {
            objectName: "chipRemove"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.isRemovable
            width: visible ? 14 : 0
            height: 14
            Accessible.name: qsTr("Remove")
            onClicked: root.removeRequested()
            contentItem: Symbol {
                name: "xmark.circle.fill"
                color: Theme.secondaryText
            }
        }
    }
}

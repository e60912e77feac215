import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects

// One attached file: its picture (or a file mark when it is no image), its name and a remove
// button.
Item {
    id: root

    required property string attachmentId
    required property string fileName
    required property url fileUrl
    required property bool isImage
    signal removeRequested

    implicitWidth: Math.min(220, row.implicitWidth + 16)
    implicitHeight: 36
    Accessible.role: Accessible.StaticText
    Accessible.name: fileName

    GlassSurface {
        anchors.fill: parent
        radius: 10
    }
    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Item {
            width: 26
            height: 26
            Rectangle {
                anchors.fill: parent
                radius: 6
                visible: thumbnail.status !== Image.Ready
                color: Theme.hoverFill
                border.width: 1
                border.color: Theme.glassStroke
            }
            Image {
                id: thumbnail
                anchors.fill: parent
                source: root.isImage ? root.fileUrl : ""
                sourceSize.width: 52
                sourceSize.height: 52
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 150)
            text: root.fileName
            color: Theme.primaryText
            font.pixelSize: 12
            elide: Text.ElideMiddle
        }
        T.AbstractButton {
            id: removeButton
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 18
            implicitHeight: 18
            Accessible.name: qsTr("Remove %1").arg(root.fileName)
            onClicked: root.removeRequested()
            contentItem: Text {
                text: "\u00d7"
                color: removeButton.hovered ? Theme.primaryText : Theme.secondaryText
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}

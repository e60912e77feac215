pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The file changes a permission request would make: how many files and lines, then one row per
// file whose diff opens and closes on a click. Nothing shows without a file.
Item {
    id: root

    required property var preview
    required property string requestID
    // The most an open diff may take (PermissionPreviewModel.maximumDiffHeight).
    property real maximumDiffHeight: Infinity
    readonly property bool hasOpenDiff: files.hasOpenDiff

    visible: files.hasFiles
    implicitHeight: visible ? column.implicitHeight + 16 : 0

    PermissionPreviewModel {
        id: files

        preview: root.preview
        requestID: root.requestID
        maximumDiffHeight: root.maximumDiffHeight
    }

    GlassSurface {
        anchors.fill: parent
        radius: 12
    }

    Column {
        id: column

        x: 10
        y: 8
        width: root.width - 20
        spacing: 8

        Row {
            spacing: 8

            PlainText {
                text: files.filesText
                color: Theme.secondaryText
                font.pixelSize: 13
                font.weight: Font.Medium
            }
            PlainText {
                text: files.additionsText
                color: "#30d158"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PlainText {
                text: files.deletionsText
                color: Theme.destructive
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.separator
        }

        Repeater {
            model: files

            PermissionPreviewFileRow {
                width: column.width
                onToggled: fileID => files.toggle(fileID)
            }
        }
    }
}

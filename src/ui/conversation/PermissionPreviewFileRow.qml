pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// One file of a permission request's changes: a header with its verb, name and line counts that
// opens and closes its diff, and the diff while it is open.
Column {
    id: root

    required property string fileID
    required property string verb
    required property string fileName
    required property string originalName
    required property string additionsText
    required property string deletionsText
    required property bool hasDiff
    required property bool isExpanded
    required property real diffHeight
    required property var diffLines

    signal toggled(string fileID)

    spacing: 7

    Row {
        id: header

        objectName: "permissionFileHeader"
        width: root.width
        spacing: 8
        Accessible.role: Accessible.Button
        Accessible.name: root.verb + " " + root.fileName
        Accessible.onPressAction: root.toggled(root.fileID)

        TapHandler {
            enabled: root.hasDiff
            onTapped: root.toggled(root.fileID)
        }

        Text {
            width: 14
            text: root.hasDiff && root.isExpanded ? "▾" : "▸"
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        PlainText {
            text: root.verb
            color: Theme.secondaryText
            font.pixelSize: 13
        }
        PlainText {
            text: root.fileName
            color: Theme.systemBlue
            font.pixelSize: 13
            font.weight: Font.Medium
            elide: Text.ElideMiddle
        }
        PlainText {
            visible: root.originalName.length > 0
            text: root.originalName
            color: Theme.secondaryText
            font.pixelSize: 11
            elide: Text.ElideMiddle
        }
        PlainText {
            text: root.additionsText
            color: "#30d158"
            font.pixelSize: 13
        }
        PlainText {
            text: root.deletionsText
            color: Theme.destructive
            font.pixelSize: 13
        }
    }

    Item {
        visible: root.hasDiff && root.isExpanded
        width: root.width
        height: visible ? root.diffHeight + 16 : 0

        GlassSurface {
            anchors.fill: parent
            radius: 10
        }

        ListView {
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            model: root.diffLines
            contentWidth: Math.max(280, width - 14)
            flickableDirection: Flickable.AutoFlickIfNeeded
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: PlainText {
                required property var modelData

                height: 18
                text: modelData.marker + " " + modelData.text
                color: modelData.kind === "addition" ? "#30d158" : (modelData.kind === "deletion" ? Theme.destructive : Theme.secondaryText)
                font.pixelSize: 12
                font.family: "monospace"
            }
        }
    }
}

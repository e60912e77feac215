import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// What a live run has changed so far: "2 files changed +12 -3" in a glass capsule.
Item {
    id: root

    required property string filesText
    required property real additions
    required property real deletions

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 12
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1, %2 added, %3 removed").arg(root.filesText).arg(root.additions).arg(root.deletions)

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
    }
    Row {
        id: content

        anchors.centerIn: parent
        spacing: 8

        PlainText {
            text: root.filesText
            font.pixelSize: TimelineStyle.captionSize
            font.weight: Font.Medium
            color: Theme.secondaryText
        }
        CountsText {
            spacing: 8
            additions: root.additions
            deletions: root.deletions
            pixelSize: TimelineStyle.captionSize
            weight: Font.Medium
        }
    }
}

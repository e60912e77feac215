import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The top line of a deck card: the providers' discs, the folder, its age and the status dot.
Item {
    id: root

    required property list<string> providers
    required property string providersLabel
    required property string folderTitle
    required property string age
    required property int status
    required property bool isSelected

    readonly property color dotColor: {
        if (root.isSelected)
            return "#64d2ff";
        switch (root.status) {
        case ChatDeckCardModel.NeedsResponse:
            return "#ff9f0a";
        case ChatDeckCardModel.NeedsApproval:
            return "#ffd60a";
        case ChatDeckCardModel.Interrupted:
            return "#ff453a";
        case ChatDeckCardModel.Done:
            return Qt.rgba(1, 1, 1, 0.48);
        default:
            return "#0a84ff";
        }
    }

    implicitHeight: Math.max(line.implicitHeight, 13)

    Row {
        id: line

        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        ChatDeckModelIconCluster {
            id: cluster

            anchors.verticalCenter: parent.verticalCenter
            providers: root.providers
            label: root.providersLabel
            iconDiameter: 13
            glyphSize: 9
        }
        Item {
            width: 2
            height: 1
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            // The folder gives way first when the line is short; the age is never cut.
            width: Math.max(0, Math.min(implicitWidth, root.width - 8 - dot.width - separator.width - age.width
                                        - cluster.width - 2 - 4 * line.spacing))
            text: root.folderTitle
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.46)
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Text {
            id: separator

            anchors.verticalCenter: parent.verticalCenter
            text: "·"
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.26)
            Accessible.ignored: true
        }
        PlainText {
            id: age

            anchors.verticalCenter: parent.verticalCenter
            text: root.age
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.36)
            Accessible.ignored: true
        }
    }
    Rectangle {
        id: dot

        readonly property real diameter: root.isSelected ? 6 : 5

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: diameter
        height: diameter
        radius: diameter / 2
        color: root.dotColor

        ChatDeckShadow {
            anchors.fill: parent
            radius: parent.radius
            blur: root.status === ChatDeckCardModel.Working ? 10 : 4
            offsetY: 0
            color: Qt.rgba(root.dotColor.r, root.dotColor.g, root.dotColor.b, 0.45)
        }
    }
}

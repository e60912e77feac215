import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Deck

// The top line of a deck card: the providers' discs, the folder, its age and the status dot.
RowLayout {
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
        case ChatDeckCardModel.Done:
            return Qt.rgba(1, 1, 1, 0.48);
        default:
            return "#0a84ff";
        }
    }

    spacing: 5

    ChatDeckModelIconCluster {
        Layout.rightMargin: 2
        providers: root.providers
        label: root.providersLabel
        iconDiameter: 13
        glyphSize: 9
    }
    Text {
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: root.folderTitle
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.46)
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }
    Text {
        text: "·"
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.26)
        Accessible.ignored: true
    }
    Text {
        text: root.age
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.36)
        Accessible.ignored: true
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }
    Rectangle {
        readonly property real diameter: root.isSelected ? 6 : 5

        Layout.preferredWidth: diameter
        Layout.preferredHeight: diameter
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

import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A capsule naming one skill the user selected for a message: its mark and its name, in the accent
// colour on an accent tint.
Item {
    id: root

    required property string displayName

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: root.displayName

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
    }
    Row {
        id: row

        anchors.centerIn: parent
        spacing: 5

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkles"
            color: Theme.accent
            width: 12
            height: 12
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.displayName
            color: Theme.accent
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}

import QtQuick
import Corvane.Ui.Effects

// A small capsule label of the dashboard's header.
Rectangle {
    id: root

    property string text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    PlainText {
        id: label

        anchors.centerIn: parent
        text: root.text
        color: Theme.secondaryText
        font.pixelSize: 11
        elide: Text.ElideRight
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// A one-line text field of the git sheets: rounded-border or plain.
TextField {
    id: root

    property bool bordered: true

    color: Theme.primaryText
    placeholderTextColor: Theme.tertiaryText
    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    font.pixelSize: 13
    leftPadding: bordered ? 8 : 0
    rightPadding: bordered ? 8 : 0
    topPadding: bordered ? 5 : 2
    bottomPadding: bordered ? 5 : 2
    Accessible.name: placeholderText
    background: Rectangle {
        visible: root.bordered
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: root.activeFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8) : Theme.glassStroke
    }
}

import QtQuick
import QtQuick.Controls.Basic

// The activation's close button: an "×" on a dark disc with a fine white ring, 36 points across.
// Escape does the same, through the controller.
AbstractButton {
    id: root

    property bool reduceTransparency: false
    property bool increasedContrast: false

    implicitWidth: 36
    implicitHeight: 36
    padding: 0
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Close Gauntlet")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Close Gauntlet")

    contentItem: Text {
        text: "\u2715"
        color: Qt.rgba(1, 1, 1, root.increasedContrast ? 1 : 0.9)
        font.pixelSize: 13
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, root.reduceTransparency ? 0.78 : 0.5)
        border.width: root.increasedContrast ? 1.5 : 1
        border.color: Qt.rgba(1, 1, 1, root.increasedContrast ? 0.68 : 0.34)
    }
}

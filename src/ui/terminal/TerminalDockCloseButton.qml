import QtQuick
import QtQuick.Controls.Basic

// The dock's close button: a cross on a circle that shows while hovered.
Item {
    id: root

    signal clicked

    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Close terminal")
    Accessible.onPressAction: root.clicked()
    ToolTip.visible: area.containsMouse
    ToolTip.text: qsTr("Close terminal")
    ToolTip.delay: 600

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.14 : 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Text {
        anchors.centerIn: parent
        text: "\u2715"
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.9 : 0.5)
        font.pixelSize: 8
        font.bold: true
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}

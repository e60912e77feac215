import QtQuick

// A small capsule button with a title, brighter while hovered.
Item {
    id: root

    required property string title

    signal clicked

    implicitWidth: label.implicitWidth + 18
    implicitHeight: 20
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.16 : 0.09)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Text {
        id: label

        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.title
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.95 : 0.75)
        font.pixelSize: 11
        font.weight: Font.DemiBold
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// A settings switch, optionally with the "On"/"Off" text of its value before it.
Row {
    id: root

    property bool checked
    property bool showsValueText: false
    property string accessibleName
    signal toggled(bool checked)

    spacing: 10

    Text {
        visible: root.showsValueText
        width: Math.max(44, implicitWidth)
        anchors.verticalCenter: parent.verticalCenter
        text: root.checked ? qsTr("On") : qsTr("Off")
        color: Theme.secondaryText
        font.pixelSize: 12
        horizontalAlignment: Text.AlignRight
        Accessible.ignored: true
    }
    Switch {
        objectName: "switch"
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
        // The track in the accent colour while on.
        palette.dark: Theme.accent
        palette.midlight: Qt.rgba(1, 1, 1, 0.16)
        Accessible.name: root.accessibleName
        onToggled: root.toggled(checked)
    }
}

import QtQuick
import Corvane.Ui.Effects

// The trailing control of the composer's row while nothing is to be stopped: the model that new
// messages go to, as a glass capsule of the row's height. (Choosing another model comes with the
// model picker.)
Item {
    id: root

    property string label

    objectName: "composerModelBadge"
    implicitWidth: Math.max(38, name.implicitWidth + 24)
    implicitHeight: 38
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }
    Text {
        id: name
        anchors.centerIn: parent
        text: root.label
        color: Theme.secondaryText
        font.pixelSize: 12
        font.weight: Font.Medium
    }
}

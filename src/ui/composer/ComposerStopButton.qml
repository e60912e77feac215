import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// The round stop button that takes the model badge's place while a run works in the conversation
// and the composer holds nothing to steer with.
ScaleOnPressButton {
    id: root

    property string toolTipText

    objectName: "composerStopButton"
    pressedScale: 0.9
    pressedOpacity: 1.0
    duration: 0.2
    implicitWidth: 38
    implicitHeight: 38
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Stop response")
    PlainToolTip {
        visible: root.hovered && root.toolTipText.length > 0
        delay: 600
        text: root.toolTipText
    }

    background: GlassSurface {
        radius: height / 2
        floating: true
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b,
                root.hovered ? 0.34 : 0.22)
        }
    }
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 11
            height: 11
            radius: 2.5
            color: Theme.primaryText
            opacity: root.enabled ? 1 : 0.4
        }
    }
}

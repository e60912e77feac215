pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// The composer's round plus button. While its panel is open the plus turns into a cross (under
// reduced motion it swaps to a cross without turning); in plan mode it takes the accent colour.
ScaleOnPressButton {
    id: root

    property bool isPanelOpen: false
    property bool isPlanMode: false

    objectName: "composerPlusButton"
    pressedScale: 0.9
    pressedOpacity: 1.0
    duration: 0.2
    implicitWidth: 38
    implicitHeight: 38
    Accessible.role: Accessible.Button
    Accessible.name: isPanelOpen ? qsTr("Close options") : qsTr("Attachments & options")
    ToolTip.visible: hovered && !isPanelOpen
    ToolTip.delay: 600
    ToolTip.text: qsTr("Attachments & options")

    background: GlassSurface {
        radius: height / 2
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: root.isPlanMode ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, root.hovered ? 0.34 : 0.22)
        }
    }
    contentItem: Item {
        rotation: root.isPanelOpen ? 45 : 0
        Behavior on rotation {
            enabled: !MotionPreferences.reduceMotion
            SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.25 }
        }
        Repeater {
            model: 2
            Rectangle {
                required property int index
                anchors.centerIn: parent
                width: index === 0 ? 14 : 2
                height: index === 0 ? 2 : 14
                radius: 1
                color: root.isPlanMode ? Theme.accent : Theme.primaryText
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// A round glass toggle with an icon, for the workspace's panels.
ScaleOnPressButton {
    id: root

    property url iconSource
    property string label

    pressedScale: 0.94
    pressedOpacity: 0.72
    duration: 0.09
    checkable: false
    implicitWidth: 34
    implicitHeight: 34
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: checked

    PlainToolTip {
        visible: root.hovered
        delay: 600
        text: root.label
    }

    background: GlassSurface {
        radius: height / 2
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.checked ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.32)
                : (root.hovered ? Theme.hoverFill : "transparent")
        }
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: 18
            height: 18
            source: root.iconSource
            sourceSize.width: 36
            sourceSize.height: 36
            opacity: root.checked ? 1 : 0.8
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.SignIn

// The sign-in gate's main button: a glass capsule with a fine white edge and a soft shadow that
// gives a little when pressed.
T.Button {
    id: root

    implicitWidth: 390
    implicitHeight: 68
    scale: down ? 0.985 : 1
    font.pixelSize: 19
    font.weight: Font.Medium

    Behavior on scale {
        enabled: !MotionPreferences.reduceMotion
        SpringAnimation { spring: 5; damping: 0.55; epsilon: 0.001 }
    }

    contentItem: PlainText {
        text: root.text
        font: root.font
        color: Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 10
            anchors.bottomMargin: -10
            radius: height / 2
            color: Qt.rgba(0, 0, 0, root.down ? 0.16 : 0.22)
            opacity: 0.5
        }
        GlassSurface {
            anchors.fill: parent
            radius: height / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.hovered ? Theme.hoverFill : "transparent"
            border.width: 0.85
            border.color: Qt.rgba(1, 1, 1, root.down ? 0.18 : 0.28)
        }
    }
}

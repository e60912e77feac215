import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// "Let's build": white fading slightly downwards, with a dark shadow and a blue-violet glow.
Item {
    id: root

    property real pixelSize: 44
    property real tracking: -1.1

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12
    Accessible.role: Accessible.Heading
    Accessible.name: label.text

    Text {
        id: label

        anchors.centerIn: parent
        text: qsTr("Let's build")
        color: "white"
        font.pixelSize: root.pixelSize
        font.weight: Font.DemiBold
        font.letterSpacing: root.tracking
        // Drawn by its glow and shadow, or plain in white where effects are plain.
        visible: RenderCapabilities.usesPlainEffects
    }

    // The glow and the shadow are made only where effects run: their blur programs are built when
    // they are made, even while hidden.
    Loader {
        anchors.fill: label
        active: !RenderCapabilities.usesPlainEffects

        // qmllint disable unqualified
        sourceComponent: Item {
            LinearGradient {
                id: fill

                anchors.fill: parent
                source: label
                start: Qt.point(0, 0)
                end: Qt.point(0, label.height)
                gradient: Gradient {
                    GradientStop { position: 0; color: "white" }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.82) }
                }
                visible: false
            }

            DropShadow {
                id: glow

                anchors.fill: parent
                source: fill
                radius: 34
                samples: 35
                color: Qt.rgba(0.36, 0.3, 1.0, 0.3)
                transparentBorder: true
                visible: false
            }

            DropShadow {
                anchors.fill: parent
                source: glow
                radius: 22
                samples: 33
                verticalOffset: 6
                color: Qt.rgba(0, 0, 0, 0.34)
                transparentBorder: true
            }
        }
        // qmllint enable unqualified
    }
}

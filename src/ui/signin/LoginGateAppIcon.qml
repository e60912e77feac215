import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.SignIn

// The application's icon on the sign-in gate, with a soft shadow below it.
Item {
    id: root

    property real iconSize: 74
    property real cornerRadius: 12

    implicitWidth: iconSize
    implicitHeight: iconSize
    Accessible.ignored: true

    Image {
        id: icon

        anchors.fill: parent
        source: ImageResources.appIcon
        sourceSize.width: root.iconSize * 2
        sourceSize.height: root.iconSize * 2
        smooth: true
        // Drawn by its shadow, or plain where effects are.
        visible: RenderCapabilities.usesPlainEffects
    }

    // The shadow is made only where effects run: its blur program is built when it is made.
    Loader {
        anchors.fill: icon
        active: !RenderCapabilities.usesPlainEffects

        // qmllint disable unqualified
        sourceComponent: DropShadow {
            source: icon
            radius: 10
            samples: 21
            transparentBorder: true
            verticalOffset: 5
            color: Qt.rgba(0, 0, 0, 0.12)
        }
        // qmllint enable unqualified
    }
}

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
        visible: false
    }

    DropShadow {
        anchors.fill: icon
        source: icon
        radius: 10
        samples: 21
        transparentBorder: true
        verticalOffset: 5
        color: Qt.rgba(0, 0, 0, 0.12)
    }
}

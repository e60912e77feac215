import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// One of the explanation card's two capsules: "Not now" (a faint fill that brightens under the
// pointer) or the prominent "Use Gauntlet" (the cyan-violet-magenta fill with a fine white edge).
// It shrinks to 90 % while held (dims instead under reduced motion).
ScaleOnPressButton {
    id: root

    property bool prominent: false
    property bool increasedContrast: false
    // The prominent capsule's fill, left to right.
    readonly property Gradient prominentFill: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: GauntletPalette.gauntletCyan }
        GradientStop { position: 0.5; color: GauntletPalette.gauntletViolet }
        GradientStop { position: 1; color: GauntletPalette.gauntletMagenta }
    }

    pressedScale: 0.9
    pressedOpacity: 1.0
    duration: 0.2
    hoverEnabled: true
    implicitHeight: 38
    leftPadding: prominent ? 20 : 18
    rightPadding: prominent ? 20 : 18
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    contentItem: PlainText {
        text: root.text
        color: root.prominent || root.increasedContrast ? "white" : Qt.rgba(1, 1, 1, 0.78)
        font.pixelSize: 13
        font.weight: root.prominent ? Font.DemiBold : Font.Medium
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: height / 2
        color: root.prominent ? "transparent" : Qt.rgba(1, 1, 1, root.hovered ? 0.14 : 0.07)
        border.width: root.prominent ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.3)
        gradient: root.prominent ? root.prominentFill : null
    }
}

import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The project selector's halo over its capsule: the energy stroke in the palette's two colours,
// brighter while the selector is engaged; with reduced transparency a plain primary outline.
Item {
    id: root

    // "gauntlet", "purple" or "blue".
    property string palette: "blue"
    property bool isMaximumTier: false
    property real lineWidth: 1
    property bool engaged: false
    property bool reduceTransparency: false

    enabled: false
    Accessible.ignored: true

    EnergyHaloStroke {
        anchors.centerIn: parent
        width: parent.width
        height: parent.height
        visible: !root.reduceTransparency
        opacity: root.engaged ? 1 : 0.8
        radius: height / 2
        baseColor: root.palette === "gauntlet" ? Qt.rgba(0.48, 0.36, 1.0, 1)
            : root.palette === "purple" ? Theme.systemPurple : Theme.systemBlue
        highlightColor: root.palette === "gauntlet" ? Qt.rgba(0.44, 0.84, 1.0, 1)
            : root.palette === "purple" ? Theme.systemPink : Theme.systemCyan
        isMaximumTier: root.isMaximumTier
        lineWidth: root.lineWidth
        sweepPeriod: 3.2
        outsetScale: Qt.size(1.008, 1.04)
    }

    Rectangle {
        anchors.fill: parent
        visible: root.reduceTransparency
        radius: height / 2
        color: "transparent"
        border.width: 1.4
        border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.7)
    }
}

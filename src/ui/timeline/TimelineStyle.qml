pragma Singleton
import QtQuick
import Corvane.Ui.Effects

// The run views' type sizes and the colours they add to the application's theme: the counts'
// green and red, the file names' blue, and the Gauntlet palette.
QtObject {
    readonly property real bodySize: 13
    readonly property real subheadlineSize: 12
    readonly property real captionSize: 11
    readonly property real caption2Size: 10
    readonly property real headlineSize: 13

    readonly property color green: "#30d158"
    readonly property color red: Theme.destructive
    readonly property color blue: Theme.systemBlue
    readonly property color purple: Theme.systemPurple

    readonly property color gauntletCyan: Qt.rgba(0.44, 0.84, 1.0, 1)
    readonly property color gauntletViolet: Qt.rgba(0.48, 0.36, 1.0, 1)
    readonly property color gauntletFrost: Qt.rgba(0.9, 0.93, 0.98, 1)
    readonly property color gauntletMagenta: Qt.rgba(0.94, 0.46, 1.0, 1)

    // A colour at an opacity.
    function faded(base: color, opacity: real): color {
        return Qt.rgba(base.r, base.g, base.b, base.a * opacity);
    }
}

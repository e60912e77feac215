pragma Singleton
import QtQuick
import Corvane.Ui.Effects

// The application's dark look: colours and type sizes every view shares.
QtObject {
    readonly property color windowBackground: "#1e1e20"
    readonly property color deepBackground: "#0b0c12"
    readonly property color primaryText: "#f2f2f5"
    readonly property color secondaryText: Qt.rgba(0.92, 0.92, 0.96, 0.58)
    readonly property color tertiaryText: Qt.rgba(0.92, 0.92, 0.96, 0.36)
    readonly property color separator: Qt.rgba(1, 1, 1, 0.1)
    readonly property color accent: "#0a84ff"
    readonly property color systemBlue: "#0a84ff"
    readonly property color systemCyan: "#64d2ff"
    readonly property color systemPink: "#ff375f"
    readonly property color systemPurple: "#bf5af2"
    readonly property color destructive: "#ff453a"
    readonly property color glassFill: Qt.rgba(1, 1, 1, 0.055)
    readonly property color glassStroke: Qt.rgba(1, 1, 1, 0.11)
    readonly property color glassSheen: Qt.rgba(1, 1, 1, 0.07)
    readonly property color selectionFill: Qt.rgba(1, 1, 1, 0.09)
    readonly property color hoverFill: Qt.rgba(1, 1, 1, 0.05)
}

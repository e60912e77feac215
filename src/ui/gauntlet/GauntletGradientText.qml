import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// Text filled with Gauntlet's ivory gradient, left to right; plain primary text under increased
// contrast and where effects are plain.
Item {
    id: root

    property alias text: label.text
    property alias font: label.font
    property bool increasedContrast: false
    readonly property bool isPlain: increasedContrast || RenderCapabilities.usesPlainEffects

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    PlainText {
        id: label

        anchors.fill: parent
        color: Theme.primaryText
        elide: Text.ElideRight
        maximumLineCount: 1
        visible: root.isPlain
    }
    LinearGradient {
        anchors.fill: label
        source: label
        visible: !root.isPlain
        start: Qt.point(0, 0)
        end: Qt.point(width, 0)
        gradient: GauntletIvoryGradient {}
    }
}

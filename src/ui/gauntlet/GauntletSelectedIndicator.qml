import QtQuick
import Corvane.Ui.Gauntlet

// The Gauntlet mode badge of `size` points: the closed gauntlet on a dark disc with a spectrum rim,
// brighter while emphasised. Its glow reaches beyond the disc. Hidden from assistive technology
// (the control that shows it says what it means).
Item {
    id: root

    property real size: 20
    property bool isEmphasized: false

    objectName: "gauntletSelectedIndicator"
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    GauntletSelectedIndicatorItem {
        anchors.centerIn: parent
        width: root.size + 24
        height: root.size + 24
        size: root.size
        emphasized: root.isEmphasized
    }
}

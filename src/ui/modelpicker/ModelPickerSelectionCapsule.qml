pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The tinted capsule behind the model at the centre of the wheel: the effort tint's gradient, a
// light inner edge at the top, the energy halo around it, and a highlight that sweeps across once
// per commit. Takes no clicks.
Item {
    id: root

    property bool purpleTint: false
    property int commitSequence: 0
    readonly property var tintColors: ModelPickerViews.tintColors(purpleTint)
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects
    // Where the sweeping band stands, in capsule widths from the leading edge; at rest past the end.
    property real shimmerOffset: 1.2

    enabled: false
    Accessible.ignored: true

    onCommitSequenceChanged: {
        shimmer.stop();
        if (MotionPreferences.reduceMotion)
            return;
        shimmerOffset = -0.45;
        shimmer.start();
    }

    NumberAnimation {
        id: shimmer

        target: root
        property: "shimmerOffset"
        to: 1.2
        duration: 620
        easing.type: Easing.InOutCubic
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        opacity: 0.34
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.tintColors[0] }
            GradientStop { position: 0.52; color: root.tintColors[1] }
            GradientStop { position: 1; color: root.tintColors[2] }
        }
    }

    // The inner edge: bright at the top, gone by the middle.
    Rectangle {
        id: edge

        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 0.9
        border.color: Qt.rgba(1, 1, 1, root.plainEffects ? 0.2 : 0.5)
        layer.enabled: !root.plainEffects
        layer.effect: OpacityMask {
            maskSource: LinearGradient {
                width: edge.width
                height: edge.height
                start: Qt.point(0, 0)
                end: Qt.point(0, edge.height / 2)
                gradient: Gradient {
                    GradientStop { position: 0; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }
    }

    EnergyHaloStroke {
        anchors.fill: parent
        baseColor: root.purpleTint ? Theme.systemPurple : Theme.systemBlue
        highlightColor: root.purpleTint ? Theme.systemPink : Theme.systemCyan
        isMaximumTier: root.purpleTint
        lineWidth: 1.1
        sweepPeriod: 3.2
        outsetScale: Qt.size(1.02, 1.06)
    }

    // The commit highlight, seen only inside the capsule; an effect, so none where effects are plain.
    Item {
        id: shimmerBand

        anchors.fill: parent
        visible: !root.plainEffects
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: shimmerBand.width
                height: shimmerBand.height
                radius: height / 2
            }
        }

        Rectangle {
            x: parent.width * root.shimmerOffset
            width: parent.width * 0.4
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.45) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The effort slider: a dark capsule track, the energy fill up to the thumb, a dot for each stop
// above the selected one, and a white thumb on the selected stop. A press reports the nearest stop
// at once and a drag each new stop it reaches (`select`); the owner answers with a new
// `selectedIndex`, and the thumb springs there. Assistive technology steps it one stop at a time.
// Disabled, it is dimmed and reports nothing.
Item {
    id: root

    // The stops' names, lowest effort first.
    required property var labels
    required property int selectedIndex
    required property bool isEnabled
    required property string disabledAccessibilityHint
    required property bool purpleTint
    property bool reduceMotion: MotionPreferences.reduceMotion
    // What assistive technology reads as the slider's value.
    readonly property string value: labels.length > 0 ? labels[geometry.clampedIndex] : ""
    // The stop last reported during the current press or drag; -1 between gestures.
    property int lastDragIndex: -1
    property real shownThumbX: geometry.thumbMinX
    property real shownLevel: geometry.energyLevel

    signal select(int index)

    function report(x: real) {
        if (!root.isEnabled || root.width <= 0)
            return;
        const stop = geometry.stopAt(x);
        if (stop === root.lastDragIndex)
            return;
        root.lastDragIndex = stop;
        root.select(stop);
    }

    objectName: "discreteReasoningSlider"
    implicitHeight: 72
    opacity: isEnabled ? 1 : 0.62
    Accessible.role: Accessible.Slider
    Accessible.name: qsTr("Reasoning effort")
    Accessible.description: isEnabled ? qsTr("Drag, click, or use the arrow keys to adjust") : disabledAccessibilityHint
    Accessible.focusable: true
    Accessible.onIncreaseAction: {
        if (root.isEnabled)
            root.select(geometry.incremented());
    }
    Accessible.onDecreaseAction: {
        if (root.isEnabled)
            root.select(geometry.decremented());
    }

    ReasoningSliderGeometry {
        id: geometry

        labelCount: root.labels.length
        selectedIndex: root.selectedIndex
        width: root.width
    }

    Behavior on shownThumbX {
        enabled: !root.reduceMotion
        SpringAnimation {
            spring: ModelPickerViews.spring(0.22, 0.85)
            damping: ModelPickerViews.damping(0.22, 0.85)
            epsilon: 0.25
        }
    }
    Behavior on shownLevel {
        enabled: !root.reduceMotion
        SpringAnimation {
            spring: ModelPickerViews.spring(0.22, 0.85)
            damping: ModelPickerViews.damping(0.22, 0.85)
            epsilon: 0.005
        }
    }

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 60

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.42)
            border.width: 0.8
            border.color: Qt.rgba(1, 1, 1, 0.06)
        }
        ReasoningEnergyTrack {
            objectName: "reasoningEnergyTrack"
            width: root.shownThumbX + 55
            height: 60
            level: root.shownLevel
            purpleTint: root.purpleTint
            opacity: root.isEnabled ? 1 : 0.3
        }
        Repeater {
            model: geometry.slotCount >= 2 ? root.labels.length : 0

            Rectangle {
                required property int index

                objectName: "reasoningStopDot"
                // Named for the effort it stands for, as the slider's value is.
                Accessible.role: Accessible.StaticText
                Accessible.name: root.labels[index] ?? ""
                x: geometry.dotXs[index] ?? 0
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                visible: !root.isEnabled || index > geometry.clampedIndex
                color: root.isEnabled ? Qt.rgba(1, 1, 1, 0.3)
                    : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.55)
            }
        }
        Rectangle {
            id: thumb

            objectName: "reasoningThumb"
            x: root.shownThumbX
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 50
            radius: 25
            color: "white"
            layer.enabled: !RenderCapabilities.usesPlainEffects
            layer.effect: DropShadow {
                color: Qt.rgba(0, 0, 0, 0.3)
                radius: 3
                verticalOffset: 1
                transparentBorder: true
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.isEnabled
        onPressed: mouse => root.report(mouse.x)
        onPositionChanged: mouse => root.report(mouse.x)
        onReleased: root.lastDragIndex = -1
        onCanceled: root.lastDragIndex = -1
    }
}

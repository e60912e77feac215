pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects

// A capsule of segments over a list of { label, value } options; the selected one (its value equals
// `selection`) sits on a tinted capsule that glides to the segment chosen. Choosing a segment, the
// selected one too, reports its value; the owner stores it and hands it back as `selection`.
Item {
    id: root

    property var options: []
    property var selection
    property string accessibleName
    readonly property int selectedIndex: {
        for (let i = 0; i < root.options.length; ++i)
            if (root.options[i].value === root.selection)
                return i;
        return -1;
    }
    signal chosen(var value)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: Math.max(segments.implicitHeight + 6, 6)
    Accessible.role: Accessible.PageTabList
    Accessible.name: root.accessibleName
    // One stop on the keyboard road; the arrow keys choose the segment beside the selected one.
    activeFocusOnTab: true
    Keys.onLeftPressed: root.chooseBeside(-1)
    Keys.onRightPressed: root.chooseBeside(1)

    function chooseBeside(step: int) {
        const next = root.selectedIndex < 0 ? 0 : root.selectedIndex + step;
        if (next >= 0 && next < root.options.length)
            root.chosen(root.options[next].value);
    }

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }

    Rectangle {
        id: indicator

        objectName: "segmentIndicator"
        // repeater.count makes the binding follow the segments as they are made.
        readonly property Item target: root.selectedIndex >= 0 && root.selectedIndex < repeater.count
            ? repeater.itemAt(root.selectedIndex) : null
        visible: target !== null
        x: target ? target.x + 3 : 3
        y: 3
        width: target ? target.width : 0
        height: root.height - 6
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.78)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)

        Behavior on x {
            enabled: !MotionPreferences.reduceMotion && indicator.visible
            SpringAnimation { spring: 4.2; damping: 0.38; epsilon: 0.25 }
        }
        Behavior on width {
            enabled: !MotionPreferences.reduceMotion && indicator.visible
            SpringAnimation { spring: 4.2; damping: 0.38; epsilon: 0.25 }
        }
    }

    Row {
        id: segments

        x: 3
        y: 3
        spacing: 0

        Repeater {
            id: repeater

            model: root.options
            delegate: Item {
                id: segment

                required property var modelData
                required property int index
                readonly property bool isSelected: index === root.selectedIndex

                objectName: "segment_" + modelData.label
                implicitWidth: label.implicitWidth + 28
                implicitHeight: label.implicitHeight + 14
                width: implicitWidth
                height: implicitHeight
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: isSelected
                Accessible.onPressAction: root.chosen(segment.modelData.value)

                PlainText {
                    id: label

                    anchors.centerIn: parent
                    text: segment.modelData.label
                    color: segment.isSelected ? "white" : Theme.primaryText
                    font.pixelSize: 12
                    font.weight: segment.isSelected ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen(segment.modelData.value)
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects

// A bar chart of one value per column, with the hovered bar's tooltip over the chart. `bars` holds
// {value, color, tooltip} for each bar.
Item {
    id: root

    property var bars: []
    property int hoveredIndex: -1
    // The chart's name for a screen reader, which reads each bar by its tool tip.
    property string accessibleName
    readonly property real maximum: {
        let m = 0.0001;
        for (let i = 0; i < bars.length; ++i)
            m = Math.max(m, bars[i].value);
        return m;
    }
    readonly property real columnWidth: Math.max(1, (width - 3 * (Math.max(bars.length, 1) - 1)) / Math.max(bars.length, 1))

    // The middle of the bar at `index`, from the chart's left edge.
    function barCentre(index: int): real {
        return index * (columnWidth + 3) + columnWidth / 2;
    }

    Accessible.role: Accessible.Chart
    Accessible.name: root.accessibleName

    Row {
        anchors.fill: parent
        spacing: 3

        Repeater {
            model: root.bars

            Item {
                id: bar

                required property var modelData
                required property int index
                readonly property bool hovered: root.hoveredIndex === index

                width: root.columnWidth
                height: root.height
                Accessible.role: Accessible.StaticText
                Accessible.name: bar.modelData.tooltip || ""

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: Math.max(4, Math.max(1, root.height - 6) * bar.modelData.value / root.maximum) * (bar.hovered ? 1.05 : 1)
                    radius: Math.min(width / 2, 4)
                    opacity: bar.hovered ? 1 : 0.92
                    color: bar.modelData.value === 0 ? Qt.rgba(0.5, 0.6, 0.8, 0.18) : bar.modelData.color
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: root.hoveredIndex = bar.index
                    onExited: if (root.hoveredIndex === bar.index) root.hoveredIndex = -1
                }
            }
        }
    }
    UsageChartTooltip {
        objectName: "barTooltip"
        visible: root.hoveredIndex >= 0 && root.hoveredIndex < root.bars.length
        text: visible ? root.bars[root.hoveredIndex].tooltip : ""
        x: Math.min(root.width - 90, Math.max(90, root.barCentre(root.hoveredIndex))) - 90
        y: -34
        z: 2
    }
}

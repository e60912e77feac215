pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects

// A card of one bar chart (days or hours) with its heading and up to two lines under it.
UsageCard {
    id: root

    property string title
    property string trailing
    property var bars: []
    property real chartHeight: 156
    // {text, bar}: a label under the chart, centred under its bar (kept inside the card).
    property var axisLabels: []
    property string note
    property string footnote

    accessibleName: root.title

    UsageCardHeading {
        Layout.fillWidth: true
        title: root.title
        trailing: root.trailing
    }
    UsageVerticalBars {
        id: chart

        objectName: "chart"
        accessibleName: root.title
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: root.chartHeight
        bars: root.bars
    }
    Item {
        visible: root.axisLabels.length > 0
        Layout.fillWidth: true
        implicitHeight: visible ? axisMetrics.height : 0

        FontMetrics {
            id: axisMetrics
            font.pixelSize: 11
        }
        Repeater {
            model: root.axisLabels

            PlainText {
                required property var modelData

                objectName: "axisLabel"
                x: Math.max(0, Math.min(parent.width - width, chart.barCentre(modelData.bar) - width / 2))
                text: modelData.text
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
    }
    PlainText {
        visible: root.note.length > 0
        Layout.fillWidth: true
        text: root.note
        color: Theme.secondaryText
        font.pixelSize: 11
        wrapMode: Text.Wrap
        maximumLineCount: 2
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    PlainText {
        visible: root.footnote.length > 0
        text: root.footnote
        color: Theme.secondaryText
        font.pixelSize: 11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}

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
        objectName: "chart"
        accessibleName: root.title
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: root.chartHeight
        bars: root.bars
    }
    RowLayout {
        visible: root.axisLabels.length > 0
        Layout.fillWidth: true

        Repeater {
            model: root.axisLabels

            PlainText {
                required property string modelData
                required property int index

                Layout.fillWidth: true
                horizontalAlignment: index === 0 ? Text.AlignLeft : index === root.axisLabels.length - 1 ? Text.AlignRight : Text.AlignHCenter
                text: modelData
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

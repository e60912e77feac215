pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// One provider in the usage hover card: its name and share left, then a row with a bar for each of
// its windows.
Column {
    id: root

    required property providerUsageRing ring
    // The window's now (AppViewModel.now()), that the reset times count from.
    required property date now
    readonly property usageRingPalette ringPalette: UsageViews.palette(ring.provider)

    spacing: 8

    RowLayout {
        width: root.width
        spacing: 7
        Rectangle {
            width: 8
            height: 8
            radius: 4
            color: root.ringPalette.solid
        }
        PlainText {
            text: root.ring.label
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        PlainText {
            objectName: "sectionFigure"
            text: root.ring.hasWindows ? root.ring.lowestPercentLeftText + qsTr(" left") : qsTr("Loading\u2026")
            font.pixelSize: root.ring.hasWindows ? 13 : 12
            font.weight: root.ring.hasWindows ? Font.DemiBold : Font.Normal
            color: root.ring.hasWindows ? root.ringPalette.solid : Theme.secondaryText
        }
    }
    Repeater {
        model: root.ring.windows
        delegate: Column {
            id: row
            required property providerUsageWindow modelData
            width: root.width
            spacing: 4
            RowLayout {
                width: parent.width
                spacing: 6
                PlainText {
                    text: row.modelData.title
                    font.pixelSize: 11
                    color: Theme.primaryText
                    opacity: 0.8
                    maximumLineCount: 1
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 6
                }
                PlainText {
                    text: UsageViews.windowDetail(row.modelData, root.now)
                    font.pixelSize: 11
                    color: Theme.secondaryText
                    maximumLineCount: 1
                }
            }
            UsageWindowBar {
                width: parent.width
                fraction: row.modelData.remainingFraction
                ringPalette: root.ringPalette
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// One provider's limits: icon, name and plan, then a row per window with what is left of it, or
// the panel's message when it has none. `limits` is the panel's ProviderUsageLimitModel (or any
// model with its roles), whose rows change in place: a new percentage or reset time rolls over.
Item {
    id: root

    property string provider: "claude"
    property string title
    property string planLabel
    property string message
    property var limits: null
    readonly property int limitCount: root.limits ? root.limits.count : 0

    implicitWidth: 300
    implicitHeight: Math.max(196, column.implicitHeight + 36)
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title + " usage"

    UsagePanelBackground {
        anchors.fill: parent
        cornerRadius: 28
    }
    ColumnLayout {
        id: column

        x: 18
        y: 18
        width: root.width - 36
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.07)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.1)

                Image {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    sourceSize.width: 48
                    sourceSize.height: 48
                    source: UsageViews.glyph(root.provider)
                }
            }
            PlainText {
                objectName: "panelTitle"
                text: root.title
                color: Theme.primaryText
                font.pixelSize: 19
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            Rectangle {
                implicitWidth: plan.implicitWidth + 18
                implicitHeight: plan.implicitHeight + 10
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.07)

                PlainText {
                    id: plan

                    objectName: "panelPlan"
                    anchors.centerIn: parent
                    text: root.planLabel
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
        PlainText {
            objectName: "panelMessage"
            visible: root.limitCount === 0
            Layout.fillWidth: true
            Layout.minimumHeight: 84
            text: root.message
            color: Theme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Repeater {
            model: root.limits

            ColumnLayout {
                id: row

                required property string limitId
                required property string title
                required property string percentText
                required property real progress
                required property string resetText

                objectName: "limitRow_" + row.limitId
                Layout.fillWidth: true
                spacing: 7
                Accessible.role: Accessible.StaticText
                Accessible.name: row.title + ", " + row.percentText + ", " + row.resetText

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    PlainText {
                        text: row.title
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    UsageRollingText {
                        objectName: "limitPercent"
                        text: row.percentText
                        color: "#56abff"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                UsageLinearBar {
                    Layout.fillWidth: true
                    implicitHeight: 10
                    progress: row.progress
                    gradientColors: [Qt.rgba(0.34, 0.67, 1.0, 1), "#4aaefc", Qt.rgba(0.24, 0.90, 0.95, 1)]
                }
                UsageRollingText {
                    objectName: "limitReset"
                    Layout.fillWidth: true
                    text: row.resetText
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }
    }
}

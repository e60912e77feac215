pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// One provider's limits: icon, name and plan, then a row per window with what is left of it, or
// the panel's message when it has none. `panel` is {provider, title, planLabel, limits, message}.
Item {
    id: root

    property var panel: ({ provider: "claude", title: "", planLabel: "", limits: [], message: "" })

    implicitWidth: 300
    implicitHeight: Math.max(196, column.implicitHeight + 36)
    Accessible.role: Accessible.Grouping
    Accessible.name: root.panel.title + " usage"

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
                    source: UsageViews.glyph(root.panel.provider)
                }
            }
            Text {
                objectName: "panelTitle"
                text: root.panel.title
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

                Text {
                    id: plan

                    objectName: "panelPlan"
                    anchors.centerIn: parent
                    text: root.panel.planLabel
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
        Text {
            objectName: "panelMessage"
            visible: root.panel.limits.length === 0
            Layout.fillWidth: true
            Layout.minimumHeight: 84
            text: root.panel.message
            color: Theme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Repeater {
            model: root.panel.limits

            ColumnLayout {
                id: row

                required property var modelData

                objectName: "limitRow_" + modelData.id
                Layout.fillWidth: true
                spacing: 7
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + ", " + modelData.percentText + ", " + modelData.resetText

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        text: row.modelData.title
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "limitPercent"
                        text: row.modelData.percentText
                        color: "#56abff"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                UsageLinearBar {
                    Layout.fillWidth: true
                    implicitHeight: 10
                    progress: row.modelData.progress
                    gradientColors: [Qt.rgba(0.34, 0.67, 1.0, 1), "#4aaefc", Qt.rgba(0.24, 0.90, 0.95, 1)]
                }
                Text {
                    objectName: "limitReset"
                    text: row.modelData.resetText
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }
    }
}

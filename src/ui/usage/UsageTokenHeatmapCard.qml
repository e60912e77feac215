pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// The token activity of the current week and the 52 before it, one cell per day, for all projects
// or the one chosen in the menu; its totals, models and streaks under it. `dashboard` is the
// dashboard's face (its heatmap properties, selectProject, cellTooltip, gridGeometry).
UsageCard {
    id: root

    required property var dashboard
    readonly property real weekdayLabelWidth: 26
    readonly property var geometry: root.dashboard.gridGeometry(Math.max(0, root.width - 36))

    spacing: 16
    minimumContentHeight: 0
    accessibleName: qsTr("Token Activity")

    GridLayout {
        Layout.fillWidth: true
        columns: root.width > 760 ? 2 : 1
        columnSpacing: 18
        rowSpacing: 12

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.maximumWidth: 340
            spacing: 10

            UsageCardHeading {
                Layout.fillWidth: true
                title: qsTr("Token Activity")
            }
            Button {
                id: projectButton

                objectName: "projectMenuButton"
                flat: true
                text: root.dashboard.selectedProjectLabel
                leftPadding: 12
                rightPadding: 12
                topPadding: 7
                bottomPadding: 7
                onClicked: projectMenu.open()
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, projectButton.hovered ? 0.1 : 0.06)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.1)
                }
                contentItem: PlainText {
                    text: "▸ " + projectButton.text + "  ⌄"
                    color: Theme.primaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }

                Menu {
                    id: projectMenu

                    objectName: "projectMenu"
                    y: projectButton.height + 4

                    MenuItem {
                        text: qsTr("All Projects")
                        checkable: true
                        checked: root.dashboard.selectedProjectPath === ""
                        onTriggered: root.dashboard.selectProject("")
                    }
                    MenuSeparator {
                        visible: root.dashboard.projectOptions.length > 0
                    }
                    Repeater {
                        model: root.dashboard.projectOptions

                        MenuItem {
                            id: projectItem

                            required property var modelData

                            text: modelData.menuLabel
                            contentItem: PlainControlLabel {
                                control: projectItem
                            }
                            checkable: true
                            checked: root.dashboard.selectedProjectPath === modelData.path
                            onTriggered: root.dashboard.selectProject(modelData.path)
                        }
                    }
                }
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 16

            Repeater {
                model: root.dashboard.headlineMetrics

                ColumnLayout {
                    id: headline

                    required property var modelData

                    Layout.fillWidth: true
                    Layout.minimumWidth: 100
                    spacing: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: headline.modelData.title + ", " + headline.modelData.value

                    PlainText {
                        Layout.alignment: Qt.AlignRight
                        text: headline.modelData.title
                        color: Theme.secondaryText
                        font.pixelSize: 11
                        font.letterSpacing: 0.4
                    }
                    PlainText {
                        objectName: "headlineValue"
                        Layout.alignment: Qt.AlignRight
                        text: headline.modelData.value
                        color: Theme.primaryText
                        font.pixelSize: 17
                    }
                }
            }
        }
    }

    // The heatmap area: month labels, weekday labels and the grid, with the hovered day's tooltip.
    Item {
        id: area

        Layout.fillWidth: true
        implicitHeight: 198

        Repeater {
            model: root.dashboard.monthMarkers

            PlainText {
                required property var modelData

                x: root.weekdayLabelWidth + 10 + root.geometry.pitch * modelData.column
                text: modelData.label
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
        Column {
            y: 24
            spacing: root.geometry.spacing

            Repeater {
                model: 7

                Text {
                    required property int index

                    width: root.weekdayLabelWidth
                    height: root.geometry.cellSize
                    verticalAlignment: Text.AlignVCenter
                    text: index === 0 ? qsTr("Mon") : index === 6 ? qsTr("Sun") : ""
                    color: Theme.secondaryText
                    font.pixelSize: Math.min(11, root.geometry.cellSize + 2)
                }
            }
        }
        UsageHeatmapGrid {
            id: grid

            objectName: "heatmapGrid"
            x: root.weekdayLabelWidth + 10
            y: 24
            width: root.geometry.gridWidth
            height: root.geometry.gridHeight
            levels: root.dashboard.cellLevels
            cellSize: root.geometry.cellSize
            spacing: root.geometry.spacing
        }
        UsageChartTooltip {
            id: tooltip

            readonly property var content: grid.hoveredIndex >= 0 ? root.dashboard.cellTooltip(grid.hoveredIndex) : ({})
            readonly property int column: Math.floor(grid.hoveredIndex / 7)
            readonly property int row: grid.hoveredIndex % 7

            objectName: "heatmapTooltip"
            visible: grid.hoveredIndex >= 0
            z: 3
            text: content.title || ""
            detail: content.detail || ""
            x: Math.min(area.width - width, Math.max(0, column * root.geometry.pitch + root.weekdayLabelWidth + 10 - 8))
            y: 24 + (row >= 2 ? row * root.geometry.pitch - height - 8 : row * root.geometry.pitch + root.geometry.cellSize + 10)
        }
        Row {
            y: 24 + root.geometry.gridHeight + 10
            x: root.weekdayLabelWidth + 10
            spacing: 6

            Text {
                text: qsTr("Less")
                color: Theme.secondaryText
                font.pixelSize: 11
            }
            Repeater {
                model: 5

                Rectangle {
                    required property int index

                    width: 10
                    height: 10
                    radius: 2.2
                    color: index === 0 ? Qt.rgba(0.14, 0.16, 0.22, 1) : index === 1 ? Qt.rgba(0.28, 0.50, 0.78, 1) : index === 2 ? Qt.rgba(0.28, 0.58, 0.92, 1) : index === 3 ? Qt.rgba(0.30, 0.68, 1.0, 1) : Qt.rgba(0.24, 0.82, 0.96, 1)
                    border.width: 0.6
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }
            }
            Text {
                text: qsTr("More")
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
    }
    GridLayout {
        Layout.fillWidth: true
        columns: root.width > 720 ? 4 : 2
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: root.dashboard.detailMetrics

            ColumnLayout {
                id: metric

                required property var modelData

                Layout.fillWidth: true
                Layout.minimumWidth: 120
                spacing: 4

                PlainText {
                    text: metric.modelData.title
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    font.letterSpacing: 0.4
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    PlainText {
                        objectName: "detailValue"
                        // A model's name of any length stays in its column.
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0
                        elide: Text.ElideRight
                        text: metric.modelData.value
                        color: Theme.primaryText
                        font.pixelSize: 16
                    }
                    PlainText {
                        visible: metric.modelData.subtitle.length > 0
                        text: metric.modelData.subtitle
                        color: Theme.secondaryText
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
    PlainText {
        objectName: "heatmapDescription"
        Layout.fillWidth: true
        text: root.dashboard.heatmapDescription
        color: Theme.secondaryText
        font.pixelSize: 11
        wrapMode: Text.Wrap
        maximumLineCount: 3
    }
}

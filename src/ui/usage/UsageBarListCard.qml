pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects

// A card of named rows, each with its figure and a bar: cost by model, sessions by project.
// `rows` holds {title, valueText, progress, help}.
UsageCard {
    id: root

    property string title
    property string trailing
    property var rows: []
    property string emptyText
    property color tint: "#6baff0"
    property real rowSpacing: 4

    accessibleName: root.title

    UsageCardHeading {
        Layout.fillWidth: true
        title: root.title
        trailing: root.trailing
    }
    PlainText {
        visible: root.rows.length === 0
        text: root.emptyText
        color: Theme.secondaryText
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: root.rows

            ColumnLayout {
                id: row

                required property var modelData

                Layout.fillWidth: true
                spacing: root.rowSpacing
                Accessible.role: Accessible.StaticText
                Accessible.name: row.modelData.title + ", " + row.modelData.valueText
                Accessible.description: row.modelData.help || ""

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    PlainText {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        color: Theme.primaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                    PlainText {
                        objectName: "rowValue"
                        text: row.modelData.valueText
                        color: Theme.secondaryText
                        font.pixelSize: 12
                    }
                }
                UsageLinearBar {
                    Layout.fillWidth: true
                    progress: row.modelData.progress
                    tint: root.tint
                }
                HoverHandler {
                    id: hover
                }
                PlainToolTip {
                    visible: hover.hovered && (row.modelData.help || "").length > 0
                    delay: 500
                    text: row.modelData.help || ""
                }
            }
        }
    }
}

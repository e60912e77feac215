import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// One skill in a library grid: its icon, its name over a two-line summary, and the section's
// controls at the trailing edge (the card's children).
Item {
    id: root

    required property string displayName
    required property string summary
    required property url iconSource
    required property string fallbackSymbol
    default property alias trailingControls: trailing.data

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: displayName
    Accessible.description: summary

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        SkillIconTile {
            iconURL: root.iconSource
            fallbackSymbol: root.fallbackSymbol
            size: 56
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            PlainText {
                Layout.fillWidth: true
                text: root.displayName
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                Layout.fillWidth: true
                text: root.summary
                color: Theme.secondaryText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Item {
            id: trailing

            Layout.leftMargin: 8
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}

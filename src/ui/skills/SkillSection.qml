import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// A heading over a grid of two equal columns (one when there is no room for two of at least 280
// points), a card per skill of the section's model.
ColumnLayout {
    id: root

    required property string title
    required property SkillListModel skills
    required property Component card

    spacing: 12

    PlainText {
        text: root.title
        color: Theme.primaryText
        font.pixelSize: 13
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    GridLayout {
        Layout.fillWidth: true
        columns: width >= 2 * 280 + 14 ? 2 : 1
        columnSpacing: 14
        rowSpacing: 12

        Repeater {
            model: root.skills
            delegate: root.card
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.RichContent

// The chips of a message's selected skills, in order: `skills` holds maps with "id", "slug" and
// "displayName".
Row {
    id: root

    required property var skills

    spacing: 6
    visible: root.skills.length > 0

    Repeater {
        model: root.skills

        ChatSelectedSkillChip {
            required property var modelData
            displayName: modelData.displayName
        }
    }
}

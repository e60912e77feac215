pragma ComponentBehavior: Bound

import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// The skills offered while a skill query is typed in the composer, on a glass panel: one row per
// suggestion, dividers between them, the highlighted one tinted. A click picks the skill.
Item {
    id: root

    required property SkillSuggestionModel suggestions
    required property string highlightedID
    signal skillSelected(string skillID)

    objectName: "composerSkillSuggestions"
    implicitHeight: column.implicitHeight + 8

    GlassSurface {
        anchors.fill: parent
        radius: 12
        floating: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
    }
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4
        Repeater {
            model: root.suggestions
            ComposerSkillSuggestionRow {
                width: column.width
                isHighlighted: skillId === root.highlightedID
                isLast: index === root.suggestions.count - 1
                onClicked: root.skillSelected(skillId)
            }
        }
    }
}

import QtQuick
import Corvane.Ui.Skills

// The icon of a skill chosen for a message, in the chat's skill chip: a 22-point tile.
SkillIconTile {
    size: 22
}

import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// An installed skill with its on/off switch, which always shows what the view model holds.
SkillCard {
    id: root

    required property string itemId
    required property bool isEnabled
    required property SkillsLibraryViewModel viewModel

    Switch {
        id: toggle

        objectName: "skillSwitch"
        padding: 0
        checked: root.isEnabled
        Accessible.name: root.displayName
        onToggled: {
            root.viewModel.setSkillEnabled(checked, root.itemId);
            checked = Qt.binding(() => root.isEnabled);
        }

        indicator: Rectangle {
            implicitWidth: 34
            implicitHeight: 20
            x: toggle.leftPadding
            y: (toggle.height - height) / 2
            radius: height / 2
            color: toggle.checked ? Theme.accent : Qt.rgba(1, 1, 1, 0.16)

            Rectangle {
                x: toggle.checked ? parent.width - width - 2 : 2
                y: 2
                width: 16
                height: 16
                radius: 8
                color: "white"
            }
        }
    }
}

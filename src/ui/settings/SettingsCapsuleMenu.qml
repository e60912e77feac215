pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// A capsule button naming the current choice that opens the list of { value, text } entries, the
// current one checked. Choosing an entry reports its value. A screen reader reads what it chooses
// (`label`, its row's title) before the choice.
SettingsCapsuleButton {
    id: root

    property string label
    property var entries: []
    property var current
    signal chosen(var value)

    contentItem: PlainText {
        text: root.text
        font: root.font
        color: Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    implicitWidth: Math.max(76, contentItem.implicitWidth) + leftPadding + rightPadding
    Accessible.name: root.label.length > 0 ? root.label + ": " + root.text : root.text
    onClicked: menu.open()

    Popup {
        id: menu

        objectName: "menuPopup"
        y: root.height + 4
        padding: 4
        background: GlassSurface {
            radius: 10
            floating: true
        }
        Column {
            Repeater {
                model: root.entries
                delegate: ItemDelegate {
                    id: entry

                    required property var modelData
                    objectName: "menuEntry_" + modelData.text
                    width: 170
                    height: 28
                    checkable: true
                    checked: modelData.value === root.current
                    text: (checked ? "\u2713  " : "     ") + modelData.text
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.text
                    contentItem: PlainText {
                        text: entry.text
                        color: Theme.primaryText
                        font.pixelSize: 12
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 6
                        color: entry.hovered ? Theme.selectionFill : "transparent"
                    }
                    onClicked: {
                        menu.close();
                        root.chosen(entry.modelData.value);
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// The library's header: the line about skills with its "Learn more" link, and the search field.
RowLayout {
    id: root

    required property SkillsLibraryViewModel viewModel

    spacing: 14

    Row {
        Layout.alignment: Qt.AlignTop
        spacing: 4

        Text {
            text: qsTr("Give Corvane superpowers.")
            color: Theme.secondaryText
            font.pixelSize: 11
        }
        Text {
            objectName: "learnMoreLink"
            visible: root.viewModel.hasLearnMoreURL
            text: qsTr("Learn more")
            color: Theme.accent
            font.pixelSize: 11
            Accessible.role: Accessible.Link
            Accessible.name: text
            // Reached by Tab, opened with Return or Space as with a click.
            activeFocusOnTab: true
            Keys.onReturnPressed: root.viewModel.openLearnMore()
            Keys.onSpacePressed: root.viewModel.openLearnMore()

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.viewModel.openLearnMore()
            }
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 20
    }
    SkillsSearchField {
        viewModel: root.viewModel
    }
}

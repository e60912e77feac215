import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// The library's search: a magnifier and a borderless field on a glass rounded rectangle, 200
// points wide, bound both ways to the view model's search text.
Item {
    id: root

    required property SkillsLibraryViewModel viewModel

    implicitWidth: 200
    implicitHeight: row.implicitHeight + 14

    GlassSurface {
        anchors.fill: parent
        radius: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 0.5
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.18)
    }
    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 11
        anchors.rightMargin: 11
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 6

        Image {
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            opacity: 0.36
            source: SkillIconStyle.symbolSource("magnifyingglass")
            sourceSize.width: 24
            sourceSize.height: 24
        }
        TextField {
            objectName: "skillSearchField"
            Layout.fillWidth: true
            padding: 0
            background: null
            placeholderText: qsTr("Search")
            placeholderTextColor: Theme.tertiaryText
            color: Theme.primaryText
            font.pixelSize: 11
            text: root.viewModel.searchQuery
            Accessible.name: qsTr("Search skills")
            onTextEdited: root.viewModel.searchQuery = text
        }
    }
}

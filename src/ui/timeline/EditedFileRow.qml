import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// "Edited <file> +a -d": a file the run changed. With a recorded file the whole row toggles its
// inline diff (a chevron shows which way); without one it is static text.
Column {
    id: root

    required property string fileName
    required property real additions
    required property real deletions
    required property bool canToggle
    required property bool isOpen
    required property string expansionKey
    required property string filePath
    required property int diffState
    required property InlineDiffModel diffLines
    required property int diffLineCount

    signal toggled(string expansionKey, string filePath)

    spacing: 8

    Item {
        width: root.width
        height: label.implicitHeight

        Row {
            id: label

            width: parent.width
            spacing: 6

            TimelineLabel {
                text: qsTr("Edited")
                wrapMode: Text.NoWrap
            }
            PlainText {
                width: Math.min(implicitWidth, label.width - 140)
                text: root.fileName
                font.pixelSize: TimelineStyle.bodySize
                font.weight: Font.Medium
                color: TimelineStyle.blue
                elide: Text.ElideMiddle
            }
            CountsText {
                additions: root.additions
                deletions: root.deletions
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.canToggle
                width: 10
                height: 10
                name: root.isOpen ? "chevron.down" : "chevron.right"
                color: Theme.secondaryText
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.canToggle
            cursorShape: Qt.PointingHandCursor
            onClicked: root.toggled(root.expansionKey, root.filePath)
        }

        Accessible.role: root.canToggle ? Accessible.Button : Accessible.StaticText
        Accessible.name: qsTr("Edited %1, %2 added, %3 removed").arg(root.fileName).arg(root.additions).arg(root.deletions)
        Accessible.onPressAction: root.toggled(root.expansionKey, root.filePath)
    }
    // The diff is made while it is open: a run lists many edited files, and each closed row would
    // otherwise hold a diff box with its scroll bars and loading indicator. (Qt 6.4 cannot make a
    // bound component from a loader, so it reaches the row by name.)
    Loader {
        active: root.isOpen && root.canToggle
        visible: active
        width: root.width

        // qmllint disable unqualified
        sourceComponent: InlineDiffView {
            width: root.width
            diffState: root.diffState
            diffLines: root.diffLines
            diffLineCount: root.diffLineCount
        }
        // qmllint enable unqualified
    }
}

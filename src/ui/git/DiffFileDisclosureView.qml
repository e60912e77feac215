import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One changed file of the diff panel: its path, its added and removed line counts and a copy
// button; opening it shows the file's diff. Open or closed is the panel's, and so is the file's patch.
Item {
    id: root

    required property string path
    // "old → new" for a rename.
    required property string displayPath
    required property string additionsText
    required property string deletionsText
    required property bool isExpanded
    required property bool isBinary
    required property bool isConflicted
    // The file's diff lines, their actions and the copy button's state; null once the file has left
    // the list, while the row goes.
    required property DiffFilePatch patch

    signal expandedChangeRequested(bool expanded)
    // A revert that would discard the whole file waits for the user's yes; `discard` carries it out.
    signal discardConfirmationRequested(string question, var discard)

    implicitHeight: column.implicitHeight + 20

    GlassSurface {
        anchors.fill: parent
        radius: 12
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.25)
    }

    Column {
        id: column

        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8

        Item {
            objectName: "fileHeader"
            width: parent.width
            height: Math.max(24, header.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: root.displayPath
            Accessible.onPressAction: root.expandedChangeRequested(!root.isExpanded)
            // Reached by Tab; Space or Return opens or closes the file as a click does.
            activeFocusOnTab: true
            Keys.onSpacePressed: root.expandedChangeRequested(!root.isExpanded)
            Keys.onReturnPressed: root.expandedChangeRequested(!root.isExpanded)

            TapHandler {
                onTapped: root.expandedChangeRequested(!root.isExpanded)
            }

            Row {
                id: header

                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8

                GitSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    name: "chevron.down"
                    rotation: root.isExpanded ? 0 : -90
                    color: Theme.secondaryText
                    weight: 1.3
                }
                PlainText {
                    objectName: "filePath"
                    anchors.verticalCenter: parent.verticalCenter
                    width: header.width - 18 - counts.width - copy.width - 3 * header.spacing
                    text: root.displayPath
                    color: Theme.primaryText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    elide: Text.ElideMiddle
                }
                Row {
                    id: counts

                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    PlainText {
                        objectName: "conflictMark"
                        visible: root.isConflicted
                        text: qsTr("conflict")
                        color: Theme.systemOrange
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        Accessible.name: qsTr("In conflict")
                    }
                    PlainText {
                        objectName: "binaryMark"
                        visible: root.isBinary
                        text: qsTr("binary")
                        color: Theme.secondaryText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTr("Binary file")
                    }
                    PlainText {
                        objectName: "additionsCount"
                        visible: root.additionsText.length > 0
                        text: root.additionsText
                        color: "#30d158"
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                    PlainText {
                        objectName: "deletionsCount"
                        visible: root.deletionsText.length > 0
                        text: root.deletionsText
                        color: Theme.destructive
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                }
                Item {
                    id: copy

                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        visible: root.patch?.isCopyLoading ?? false
                        running: visible
                    }
                    GitIconButton {
                        objectName: "copyDiffButton"
                        anchors.fill: parent
                        visible: !(root.patch?.isCopyLoading ?? false)
                        symbol: root.patch?.isCopied ? "checkmark" : "doc.on.doc"
                        symbolSize: 12
                        tint: Theme.secondaryText
                        tooltip: root.patch?.isCopied ? qsTr("Copied") : qsTr("Copy unified diff")
                        accessibleName: qsTr("Copy unified diff")
                        onClicked: root.patch.copyDiff()
                    }
                }
            }
        }

        DiffFilePatchContentView {
            width: parent.width
            visible: root.isExpanded
            patch: root.patch
            onDiscardConfirmationRequested: (question, discard) => root.discardConfirmationRequested(question, discard)
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Git

// The branch picker: a search field, the matching local branches, and a new branch's name.
Rectangle {
    id: root

    required property GitHubSheetModel sheet

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.05)

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: search.implicitHeight + 14
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.06)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8

                GitSymbol {
                    width: 14
                    height: 14
                    name: "magnifyingglass"
                    color: Theme.secondaryText
                }
                GitTextField {
                    id: search

                    objectName: "branchSearchField"
                    Layout.fillWidth: true
                    bordered: false
                    placeholderText: qsTr("Search branches")
                    text: root.sheet.branchSearchText
                    onTextEdited: root.sheet.branchSearchText = text
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 90
            visible: root.sheet.showsBranchesLoading

            Row {
                anchors.centerIn: parent
                spacing: 8

                BusyIndicator {
                    width: 16
                    height: 16
                    running: parent.visible
                }
                PlainText {
                    text: qsTr("Loading branches…")
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }
        ListView {
            id: branches

            objectName: "branchList"
            Layout.fillWidth: true
            implicitHeight: Math.min(contentHeight, 170)
            visible: !root.sheet.showsBranchesLoading && count > 0
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.sheet.branches
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: GitBranchRow {
                id: branchRow

                width: branches.width
                isBusy: root.sheet.isBusy
                onChosen: root.sheet.switchBranch(branchRow.name)
            }
        }
        PlainText {
            objectName: "emptyBranchList"
            Layout.fillWidth: true
            Layout.minimumHeight: 60
            visible: !root.sheet.showsBranchesLoading && branches.count === 0
            text: root.sheet.emptyBranchListText
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignTop
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.sheet.showsNewBranchField
            spacing: 8

            GitTextField {
                objectName: "newBranchField"
                Layout.fillWidth: true
                placeholderText: qsTr("feature/my-branch")
                text: root.sheet.newBranchName
                onTextEdited: root.sheet.newBranchName = text
                onAccepted: root.sheet.createBranch()
            }
            GitTextButton {
                objectName: "createBranchButton"
                text: qsTr("Create")
                busy: root.sheet.isCreatingBranch
                enabled: root.sheet.canCreateBranch
                onClicked: root.sheet.createBranch()
            }
        }
        GitTextButton {
            objectName: "newBranchButton"
            visible: !root.sheet.showsNewBranchField
            plain: true
            text: qsTr("Create and checkout new branch…")
            symbol: "plus"
            enabled: !root.sheet.isBusy
            onClicked: root.sheet.showNewBranchField()
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Git

// What a commit takes, its message, and what follows it.
ColumnLayout {
    id: root

    required property GitHubSheetModel sheet

    spacing: 14

    PlainText {
        objectName: "mergeState"
        Layout.fillWidth: true
        visible: root.sheet.mergeText.length > 0
        text: root.sheet.mergeText
        color: "#ff9f0a"
        font.pixelSize: 12
        font.weight: Font.Medium
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        PlainText {
            text: qsTr("Changes")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        PlainText {
            objectName: "summaryFiles"
            text: root.sheet.summaryFilesText
            color: Theme.secondaryText
            font.pixelSize: 12
        }
        PlainText {
            text: root.sheet.summaryAdditionsText
            color: "#30d158"
            font.pixelSize: 12
        }
        PlainText {
            text: root.sheet.summaryDeletionsText
            color: Theme.destructive
            font.pixelSize: 12
        }
    }

    Switch {
        id: includeUnstaged

        objectName: "includeUnstagedSwitch"
        checked: root.sheet.includeUnstaged
        onToggled: root.sheet.includeUnstaged = checked
        text: qsTr("Include unstaged")
        indicator: Rectangle {
            x: includeUnstaged.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 34
            implicitHeight: 20
            radius: height / 2
            color: includeUnstaged.checked ? Theme.accent : Qt.rgba(1, 1, 1, 0.16)

            Rectangle {
                x: includeUnstaged.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: "white"
            }
        }
        contentItem: PlainText {
            leftPadding: includeUnstaged.indicator.width + includeUnstaged.spacing
            verticalAlignment: Text.AlignVCenter
            text: includeUnstaged.text
            color: Theme.primaryText
            font.pixelSize: 13
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        PlainText {
            text: qsTr("Commit message")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        TextArea {
            id: message

            objectName: "commitMessageField"
            Layout.fillWidth: true
            Layout.minimumHeight: 2 * 17 + topPadding + bottomPadding
            Layout.maximumHeight: 4 * 17 + topPadding + bottomPadding
            placeholderText: qsTr("Describe your changes")
            placeholderTextColor: Theme.tertiaryText
            color: Theme.primaryText
            font.pixelSize: 13
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            onTextChanged: root.sheet.commitMessage = text
            // Tab goes on to the next control; Ctrl+Tab types a tab.
            Keys.onTabPressed: event => FieldTabKeys.tab(message, event)
            Keys.onBacktabPressed: event => FieldTabKeys.backtab(message, event)
            Accessible.name: qsTr("Commit message")
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: message.activeFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
                    : Theme.glassStroke
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        PlainText {
            text: qsTr("Next steps")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: steps.implicitHeight
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.05)

            Column {
                id: steps

                width: parent.width

                Repeater {
                    model: root.sheet.steps

                    GitNextStepRow {
                        width: steps.width
                        isBusy: root.sheet.isBusy
                        onChosen: step => root.sheet.selectStep(step)
                    }
                }
            }
        }
        PlainText {
            objectName: "stepCaption"
            Layout.fillWidth: true
            visible: root.sheet.caption.length > 0
            text: root.sheet.caption
            color: Theme.secondaryText
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
}

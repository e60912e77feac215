pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// The approval-mode menu, opened from the plus panel's Permissions row: how the agent's actions
// are approved. The one place where the lasting mode is chosen; plan mode is not a row (the plus
// panel switches it). The mode plan mode returns to is marked, so while plan mode is on the
// choice it will go back to shows. Choosing a row leaves plan mode and closes the menu.
Popup {
    id: root

    required property AppViewModel viewModel
    readonly property string markedMode: viewModel.requests.nonPlanPermissionMode

    signal modeChosen(string mode)

    // Why the mode last chosen here cannot be taken: said in the menu, which stays open.
    property string refusal: ""

    objectName: "composerApprovalMenu"
    width: 330
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    onOpened: root.refusal = ""
    background: GlassSurface {
        radius: 18
        floating: true
    }

    contentItem: Column {
        spacing: 2

        PlainText {
            width: parent.width
            leftPadding: 8
            rightPadding: 8
            bottomPadding: 4
            text: qsTr("How should actions be approved?")
            font.pixelSize: 11
            color: Theme.secondaryText
            Accessible.role: Accessible.Heading
        }

        Repeater {
            model: [
                {
                    mode: "ask",
                    mark: "",
                    markSource: ImageResources.approvalAskMark,
                    title: qsTr("Ask for approval"),
                    subtitle: qsTr("Always ask to edit files and use the internet")
                },
                {
                    mode: "auto",
                    mark: "\u2713",
                    markSource: "",
                    title: qsTr("Approve for me"),
                    subtitle: qsTr("Only ask for actions detected as potentially unsafe")
                },
                {
                    mode: "fullAccess",
                    mark: "!",
                    markSource: "",
                    title: qsTr("Full access"),
                    subtitle: qsTr("Unrestricted access to the internet and any file on your computer")
                }
            ]

            ComposerMenuRow {
                required property var modelData

                objectName: "approvalMode_" + modelData.mode
                width: parent.width
                mark: modelData.mark
                markSource: modelData.markSource
                title: modelData.title
                subtitle: modelData.subtitle
                tint: modelData.mode === "fullAccess" ? Theme.systemOrange : "transparent"
                isSelected: root.markedMode === modelData.mode
                trailingMark: isSelected ? "\u2713" : ""
                onClicked: {
                    const refused = root.viewModel.requests.approvalModeRefusal(modelData.mode);
                    root.viewModel.requests.selectApprovalMode(modelData.mode);
                    root.refusal = refused;
                    if (refused.length === 0)
                        root.modeChosen(modelData.mode);
                }
            }
        }

        PlainText {
            objectName: "approvalModeRefusal"
            visible: root.refusal.length > 0
            width: parent.width
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            text: root.refusal
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.systemOrange
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.refusal
        }
    }
}

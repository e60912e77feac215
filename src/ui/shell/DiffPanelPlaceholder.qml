import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The diff panel's place beside the chat: a glass panel headed "Changes" that says which
// repository it follows, or why there is none.
Item {
    id: root

    required property AppViewModel viewModel

    GlassSurface {
        anchors.fill: parent
        anchors.topMargin: 44
        anchors.bottomMargin: 10
        anchors.rightMargin: 10
        radius: 18

        Column {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 8

            Text {
                text: qsTr("Changes")
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Text {
                width: parent.width
                text: root.viewModel.git.gitUnavailableReason.length > 0
                    ? root.viewModel.git.gitUnavailableReason
                    : root.viewModel.git.gitRepositoryRoot + (root.viewModel.git.gitBranchName.length > 0
                        ? " \u2014 " + root.viewModel.git.gitBranchName : "")
                color: Theme.secondaryText
                font.pixelSize: 12
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// The skills library screen, shown in place of the conversation: the header with the search, the
// installed skills with their switches, a loading row while the catalogs load, the recommended
// skills with their install buttons, and the view model's messages at the bottom. It loads its
// view model the first time it is shown.
Item {
    id: root

    required property SkillsLibraryViewModel viewModel

    objectName: "skillsLibraryView"
    Component.onCompleted: {
        if (visible)
            viewModel.loadOnFirstShow();
    }
    onVisibleChanged: {
        if (visible)
            viewModel.loadOnFirstShow();
    }

    Component {
        id: installedCard

        InstalledSkillCard {
            viewModel: root.viewModel
        }
    }
    Component {
        id: recommendedCard

        RecommendedSkillCard {
            viewModel: root.viewModel
        }
    }

    Flickable {
        id: scroller

        objectName: "skillsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: content

            width: scroller.width
            spacing: 0

            Item {
                Layout.preferredHeight: 58
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 26
                Layout.rightMargin: 26
                spacing: 18

                SkillsLibraryHeader {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 30
                    spacing: 24

                    SkillSection {
                        objectName: "installedSection"
                        Layout.fillWidth: true
                        visible: root.viewModel.installedSkills.count > 0
                        title: qsTr("Installed")
                        skills: root.viewModel.installedSkills
                        card: installedCard
                    }
                    RowLayout {
                        objectName: "loadingRow"
                        visible: root.viewModel.isLoadingRecommended
                        spacing: 10

                        BusyIndicator {
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            running: parent.visible
                        }
                        Text {
                            text: qsTr("Loading installable skills from OpenAI and Anthropic...")
                            color: Theme.secondaryText
                            font.pixelSize: 11
                        }
                    }
                    SkillSection {
                        objectName: "recommendedSection"
                        Layout.fillWidth: true
                        visible: root.viewModel.recommendedSkills.count > 0
                        title: qsTr("Recommended")
                        skills: root.viewModel.recommendedSkills
                        card: recommendedCard
                    }
                    PlainText {
                        objectName: "loadErrorText"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.viewModel.loadErrorMessage
                        color: Theme.secondaryText
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                    }
                    PlainText {
                        objectName: "installStatusText"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.viewModel.installStatusMessage
                        color: Theme.secondaryText
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    SkillInstallConfirmation {
        viewModel: root.viewModel
    }
}

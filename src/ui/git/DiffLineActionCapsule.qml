import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// Revert and stage for one unstaged diff line, unstage alone for a staged one, on a glass capsule;
// disabled, the last button showing a spinner, while the line's action runs.
Item {
    id: root

    property bool isActionInFlight: false
    property bool isStaged: false
    readonly property bool hovered: hover.hovered

    signal revertRequested
    signal stageRequested
    signal unstageRequested

    implicitWidth: buttons.implicitWidth
    implicitHeight: 30

    HoverHandler {
        id: hover
    }

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.1)
    }

    Row {
        id: buttons

        height: parent.height

        GitIconButton {
            objectName: "diffLineRevertButton"
            visible: !root.isStaged
            width: 34
            height: 30
            symbol: "arrow.uturn.backward"
            symbolSize: 14
            weight: 1.15
            accessibleName: qsTr("Revert change")
            enabled: !root.isActionInFlight
            onClicked: root.revertRequested()
        }
        Rectangle {
            visible: !root.isStaged
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 20
            color: Theme.separator
        }
        Item {
            width: 34
            height: 30

            BusyIndicator {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: root.isActionInFlight
                running: root.isActionInFlight
            }
            GitIconButton {
                objectName: "diffLineStageButton"
                anchors.fill: parent
                visible: !root.isActionInFlight && !root.isStaged
                symbol: "plus"
                symbolSize: 15
                weight: 1.15
                accessibleName: qsTr("Stage change")
                enabled: !root.isActionInFlight
                onClicked: root.stageRequested()
            }
            GitIconButton {
                objectName: "diffLineUnstageButton"
                anchors.fill: parent
                visible: !root.isActionInFlight && root.isStaged
                symbol: "minus"
                symbolSize: 15
                weight: 1.15
                tooltip: qsTr("Unstage change")
                accessibleName: qsTr("Unstage change")
                enabled: !root.isActionInFlight
                onClicked: root.unstageRequested()
            }
        }
    }
}

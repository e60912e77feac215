import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// "Revert all" and "Stage all" on a floating glass capsule.
Item {
    id: root

    property bool actionsEnabled: false
    property bool revertAllEnabled: false

    signal revertAllRequested
    signal stageAllRequested

    implicitWidth: buttons.implicitWidth + 36
    implicitHeight: buttons.implicitHeight + 20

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
        border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.25)
    }

    Row {
        id: buttons

        anchors.centerIn: parent
        spacing: 14

        GitTextButton {
            objectName: "revertAllButton"
            plain: true
            text: qsTr("Revert all")
            symbol: "arrow.uturn.backward"
            enabled: root.revertAllEnabled
            onClicked: root.revertAllRequested()
        }
        GitTextButton {
            objectName: "stageAllButton"
            plain: true
            text: qsTr("Stage all")
            symbol: "plus"
            enabled: root.actionsEnabled
            onClicked: root.stageAllRequested()
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The card that ends the activation: what Gauntlet mode does (the title, the build-critique-improve
// row, one sentence and two captions) and its two answers, "Not now" and "Use Gauntlet". It only
// reports which was chosen; Return on the view that shows it counts as "Use Gauntlet", Escape is
// the controller's. 446 points wide, as tall as its texts.
Item {
    id: root

    property bool reduceTransparency: false
    property bool increasedContrast: false

    signal dismissRequested
    signal confirmRequested

    implicitWidth: 446
    implicitHeight: column.implicitHeight + 52
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Gauntlet Loop")

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 14
        anchors.bottomMargin: -14
        radius: 28
        color: Qt.rgba(0, 0, 0, 0.16)
        visible: !RenderCapabilities.usesPlainEffects
    }
    GlassSurface {
        anchors.fill: parent
        radius: 28
        floating: true
        reduceTransparency: root.reduceTransparency
    }
    Rectangle {
        anchors.fill: parent
        radius: 28
        color: root.reduceTransparency ? GauntletPalette.withOpacity(GauntletPalette.gauntletVoid, 0.98) : Qt.rgba(0, 0, 0, 0.26)
        border.width: root.increasedContrast ? 1.5 : 1
        border.color: Qt.rgba(1, 1, 1, root.increasedContrast ? 0.54 : 0.16)
    }

    Column {
        id: column

        x: 30
        y: 26
        width: parent.width - 60
        spacing: 13

        Text {
            objectName: "gauntletCardTitle"
            width: parent.width
            text: qsTr("Gauntlet Loop")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 25
            font.weight: Font.DemiBold
            color: root.increasedContrast ? "white" : GauntletPalette.gauntletFrost
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 7
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Build, critique, improve, on repeat")

            Repeater {
                model: ["Build", "\u203a", "Critique", "\u203a", "Improve"]

                delegate: PlainText {
                    required property string modelData
                    required property int index

                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.toUpperCase()
                    font.pixelSize: index % 2 === 1 ? 12 : 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: index % 2 === 1 ? 0 : 0.7
                    color: index % 2 === 1 ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(1, 1, 1, root.increasedContrast ? 1 : 0.72)
                    Accessible.ignored: true
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 1
                text: "\u21bb"
                font.pixelSize: 13
                font.bold: true
                color: GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.9)
                Accessible.ignored: true
            }
        }

        Text {
            width: parent.width
            text: qsTr("Repeats until the real result clears your quality bar.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Qt.rgba(1, 1, 1, 0.88)
        }

        Column {
            width: parent.width
            spacing: 3

            Repeater {
                model: [qsTr("Runs long and uses heavy compute. Stop anytime."), qsTr("Nothing starts until you send.")]

                delegate: PlainText {
                    required property string modelData

                    width: parent.width
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 5
            spacing: 10

            GauntletCardButton {
                objectName: "gauntletNotNowButton"
                text: qsTr("Not now")
                increasedContrast: root.increasedContrast
                onClicked: root.dismissRequested()
            }
            GauntletCardButton {
                objectName: "gauntletUseButton"
                text: qsTr("Use Gauntlet")
                prominent: true
                onClicked: root.confirmRequested()
            }
        }
    }
}

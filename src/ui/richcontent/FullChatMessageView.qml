import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A whole message as a document: "Full message" with the effort or Gauntlet mode under it, a "Done"
// button (Escape too), and the message's skills above its text, which shows as typed (no markdown),
// scrolls and can be selected.
Item {
    id: root

    required property string markdown
    property string reasoningEffort
    property string executionMode: "standard"
    property var selectedSkills: []
    property real documentCornerRadius: 18
    readonly property string subtitle: MessageDocumentWords.subtitle(root.reasoningEffort, root.executionMode)
    signal dismissRequested

    implicitWidth: 720
    implicitHeight: 520

    MessageDocumentFill {
        anchors.fill: parent
        radius: 0
        strokeOpacity: 0
        effort: root.reasoningEffort
        executionMode: root.executionMode
    }

    Column {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.topMargin: 18
        anchors.bottomMargin: 22
        spacing: 16

        Item {
            id: header

            width: parent.width
            height: Math.max(titles.implicitHeight, done.height)

            Column {
                id: titles

                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    text: qsTr("Full message")
                    color: MessageDocumentWords.textColor
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    color: Qt.rgba(1, 1, 1, root.executionMode === "gauntlet" ? 0.78 : 0.72)
                    font.pixelSize: 13
                }
            }
            Button {
                id: done

                objectName: "fullMessageDone"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                leftPadding: 13
                rightPadding: 13
                text: qsTr("Done")
                onClicked: root.dismissRequested()
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "xmark"
                        color: "white"
                        width: 11
                        height: 11
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: done.text
                        color: "white"
                        font.pixelSize: 13
                    }
                }
                background: Item {
                    GlassSurface {
                        anchors.fill: parent
                        radius: height / 2
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.22)
                    }
                }
            }
        }

        Item {
            id: card

            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 780)
            height: parent.height - header.height - column.spacing

            MessageDocumentFill {
                anchors.fill: parent
                radius: root.documentCornerRadius
                effort: root.reasoningEffort
                executionMode: root.executionMode
            }
            Column {
                anchors.fill: parent
                anchors.leftMargin: 28
                anchors.rightMargin: 28
                anchors.topMargin: 24
                anchors.bottomMargin: 24
                spacing: 10

                SelectedSkillChipRow {
                    id: skills
                    skills: root.selectedSkills
                }
                ScrollView {
                    width: parent.width
                    height: parent.height - (skills.visible ? skills.height + parent.spacing : 0)
                    clip: true

                    TextArea {
                        objectName: "fullMessageText"
                        text: root.markdown
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: "white"
                        font.pixelSize: 14
                        background: null
                        padding: 0
                    }
                }
            }
        }
    }
}

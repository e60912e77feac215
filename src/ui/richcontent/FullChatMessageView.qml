import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A whole message as a document: "Full message" with the effort or Gauntlet mode under it, a "Done"
// button (Escape too), and the message's skills above its text, which shows as typed (no markdown),
// scrolls, can be selected and searched: Ctrl+F opens the find bar over the text, Ctrl+G and
// Ctrl+Shift+G step through the matches, and Escape closes the bar before it closes the view.
Item {
    id: root

    required property string markdown
    property string reasoningEffort
    property string executionMode: "standard"
    property var selectedSkills: []
    property real documentCornerRadius: 18
    readonly property string subtitle: MessageDocumentWords.subtitle(root.reasoningEffort, root.executionMode)
    property bool isFindBarVisible: false
    readonly property alias finder: finder
    signal dismissRequested

    function openFindBar() {
        root.isFindBarVisible = true;
        findBar.focusField();
    }
    // Closing leaves the current match selected in the text, where the search stood.
    function closeFindBar() {
        if (!root.isFindBarVisible)
            return;
        root.isFindBarVisible = false;
        messageText.forceActiveFocus();
        if (finder.currentIndex >= 0)
            messageText.select(finder.currentStart, finder.currentEnd);
    }
    // Scrolls the current match into view, a third from the top when it was out of sight.
    function revealCurrentMatch() {
        if (finder.currentIndex < 0)
            return;
        const flick = scroller.contentItem as Flickable;
        const at = messageText.positionToRectangle(finder.currentStart);
        if (at.y >= flick.contentY && at.y + at.height <= flick.contentY + flick.height)
            return;
        flick.contentY = Math.max(0, Math.min(at.y - flick.height / 3, flick.contentHeight - flick.height));
    }

    implicitWidth: 720
    implicitHeight: 520

    MessageTextFinder {
        id: finder

        text: root.markdown
        active: root.isFindBarVisible
        document: messageText.textDocument
        onMatchesChanged: root.revealCurrentMatch()
    }
    // The linter of Qt 6.4 knows no type for the standard key sequences.
    // qmllint disable unqualified
    Shortcut {
        sequence: StandardKey.Find
        onActivated: root.openFindBar()
    }
    Shortcut {
        sequence: StandardKey.FindNext
        enabled: root.isFindBarVisible
        onActivated: finder.next()
    }
    Shortcut {
        sequence: StandardKey.FindPrevious
        enabled: root.isFindBarVisible
        onActivated: finder.previous()
    }
    Shortcut {
        sequence: StandardKey.Cancel
        enabled: root.isFindBarVisible
        onActivated: root.closeFindBar()
    }
    // qmllint enable unqualified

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
                PlainText {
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
                    PlainText {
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
                MessageFindBar {
                    id: findBar

                    objectName: "messageFindBar"
                    width: parent.width
                    visible: root.isFindBarVisible
                    finder: finder
                    onCloseRequested: root.closeFindBar()
                }
                ScrollView {
                    id: scroller

                    width: parent.width
                    height: parent.height - (skills.visible ? skills.height + parent.spacing : 0)
                        - (findBar.visible ? findBar.height + parent.spacing : 0)
                    clip: true

                    TextArea {
                        id: messageText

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
                        // The text keeps the find keys while it has the focus.
                        Keys.onPressed: event => {
                            if (event.matches(StandardKey.Find))
                                root.openFindBar();
                            else if (root.isFindBarVisible && event.matches(StandardKey.FindNext))
                                finder.next();
                            else if (root.isFindBarVisible && event.matches(StandardKey.FindPrevious))
                                finder.previous();
                            else
                                return;
                            event.accepted = true;
                        }
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The popover content from which a new chat's project folder is chosen: a search field, the
// folders ranked by their latest activity, and "Add Project…". Typing filters; Up and Down move
// the highlight (without wrapping), Return chooses. The choice goes out through the model.
Item {
    id: root

    required property NewChatProjectPickerModel model
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property color accentA: root.model.tint === "purple" ? Theme.systemPink : Theme.systemCyan
    readonly property color accentB: root.model.tint === "purple" ? Theme.systemPurple : Theme.systemBlue
    readonly property alias searchField: field
    // The most the list of folders may take: what the window leaves the popover.
    property real maxListHeight: 380
    // The list's own height, up to 380, and the popover's height without the list.
    readonly property real preferredListHeight: Math.min(380, list.count > 0
        ? list.count * (list.rowHeight + list.spacing) - list.spacing + list.bottomMargin : noMatch.implicitHeight)
    // Summed from the parts: the column lays itself out only later, when the popover is placed
    // before it opens.
    readonly property real chromeHeight: searchRow.height + (recentHeader.visible ? recentHeader.implicitHeight : 0)
        + separator.height + addRowHolder.height
    // The height the popover takes: known before the column has laid itself out.
    readonly property real shownHeight: chromeHeight + list.height

    signal addProject

    implicitWidth: 336
    implicitHeight: content.implicitHeight

    // Takes the keyboard: the search field is focused when the picker appears.
    function focusSearch() {
        field.forceActiveFocus();
    }

    Column {
        id: content

        width: root.width
        spacing: 0

        Item {
            id: searchRow

            width: parent.width
            height: 12 + 34 + 8

            Rectangle {
                id: capsule

                x: 10
                y: 12
                width: parent.width - 20
                height: 34
                radius: height / 2
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.06)
                border.width: 1
                border.color: Qt.rgba(root.accentA.r, root.accentA.g, root.accentA.b, 0.42)

                NewChatSymbol {
                    id: glass

                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "magnifyingglass"
                    color: root.accentA
                    bottomColor: root.accentB
                    weight: 2.8
                }

                TextField {
                    id: field

                    objectName: "projectSearchField"
                    anchors.left: glass.right
                    anchors.leftMargin: 8
                    anchors.right: clear.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    background: null
                    placeholderText: qsTr("Search projects")
                    placeholderTextColor: Theme.tertiaryText
                    color: Theme.primaryText
                    font.pixelSize: Math.round(13.5)
                    text: root.model.query
                    onTextEdited: root.model.query = text
                    Keys.onReturnPressed: root.model.selectHighlightedEntry()
                    Keys.onEnterPressed: root.model.selectHighlightedEntry()
                    Keys.onDownPressed: event => event.accepted = root.model.moveHighlight(1)
                    Keys.onUpPressed: event => event.accepted = root.model.moveHighlight(-1)
                }

                AbstractButton {
                    id: clear

                    objectName: "clearSearchButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    focusPolicy: Qt.NoFocus
                    visible: opacity > 0
                    enabled: root.model.showsClearButton
                    opacity: root.model.showsClearButton ? 1 : 0
                    scale: root.model.showsClearButton ? 1 : 0.6
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Clear search")
                    onClicked: root.model.query = ""

                    contentItem: NewChatSymbol {
                        name: "xmark.circle.fill"
                        color: Theme.tertiaryText
                    }

                    Behavior on opacity {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
                    }
                    Behavior on scale {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
                    }
                }
            }
        }

        PlainText {
            id: recentHeader

            objectName: "recentHeader"
            x: 8
            width: parent.width - 16
            visible: root.model.showsRecentHeader && list.count > 0
            leftPadding: 14
            topPadding: 2
            bottomPadding: 4
            text: "RECENT"
            color: Theme.tertiaryText
            font.pixelSize: Math.round(10.5)
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
        }

        ListView {
            id: list

            objectName: "projectList"
            readonly property real rowHeight: 42

            x: 8
            width: parent.width - 16
            height: Math.min(root.maxListHeight, root.preferredListHeight)
            bottomMargin: count > 0 ? 8 : 0
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.model
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: NewChatProjectRow {
                required property int index
                required property string entryId

                width: list.width
                implicitHeight: list.rowHeight
                accentA: root.accentA
                accentB: root.accentB
                onPointerEntered: root.model.hoverRow(index)
                onClicked: root.model.chooseRow(index)
            }

            // The one highlight shape: it glides to the new row when an arrow key moves it and jumps
            // when typing or the pointer does.
            Rectangle {
                id: highlight

                parent: list.contentItem
                z: -1
                x: 0
                width: list.width
                height: list.rowHeight
                visible: root.model.highlightedRow >= 0
                y: Math.max(0, root.model.highlightedRow) * (list.rowHeight + list.spacing)
                radius: height / 2
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.09)
                border.width: 0.6
                border.color: Qt.rgba(1, 1, 1, 0.07)

                Behavior on y {
                    enabled: root.model.highlightGlides && !root.reduceMotion
                    NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
                }
            }

            Connections {
                target: root.model
                function onScrollToRowRequested(row: int) {
                    list.positionViewAtIndex(row, ListView.Contain);
                }
            }

            PlainText {
                id: noMatch

                objectName: "noMatchText"
                width: list.width
                visible: list.count === 0
                topPadding: 22
                bottomPadding: 22
                horizontalAlignment: Text.AlignHCenter
                text: root.model.noMatchText
                color: Theme.secondaryText
                font.pixelSize: Math.round(12.5)
                wrapMode: Text.Wrap
            }
        }

        Rectangle {
            id: separator

            x: 20
            width: parent.width - 40
            height: 1
            color: Theme.separator
            opacity: 0.5
        }

        Item {
            id: addRowHolder

            width: parent.width
            height: addRow.implicitHeight + 16

            NewChatAddProjectRow {
                id: addRow

                objectName: "addProjectRow"
                x: 8
                y: 8
                width: parent.width - 16
                onClicked: root.addProject()
            }
        }
    }
}

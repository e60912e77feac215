import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// A chat of the recent-chats panel: its folder and age over its title, a status dot, a faint glow in
// the colour of its newest image, and a sweeping rim while it works. It settles into place after
// its entrance delay when the panel appears.
ScaleOnPressButton {
    id: root

    required property string itemId
    required property string title
    required property string folderTitle
    required property string age
    required property int status
    required property string energyTint
    required property bool isCurrent
    required property real cardHeight
    required property color glowColor
    required property string accessibleLabel
    required property string accessibleValue
    required property string toolTip
    required property int index
    required property list<string> imagePaths
    required property bool showsPeek
    property bool hasSettled: true
    // The compact size: 12 points above and below the text instead of 24.
    property bool isCompact: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    signal contextMenuRequested()
    signal imageLoaded(string path, var tint)

    objectName: "notchCard:" + root.itemId
    pressedScale: 0.98
    pressedOpacity: 0.85
    duration: 0.09
    hoverEnabled: true
    implicitHeight: root.cardHeight
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleLabel
    Accessible.description: root.accessibleValue

    opacity: root.hasSettled ? 1 : 0
    transform: Translate { y: root.hasSettled ? 0 : 10; Behavior on y { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } } }
    Behavior on opacity {
        SequentialAnimation {
            PauseAnimation { duration: NotchViews.cardEntranceDelay(root.index, root.hasSettled, root.reduceMotion) }
            NumberAnimation { duration: root.reduceMotion ? 0 : 220; easing.type: Easing.OutCubic }
        }
    }

    background: Rectangle {
        radius: 16
        color: root.isCurrent ? Theme.selectionFill : root.hovered ? Qt.rgba(1, 1, 1, 0.075) : Theme.glassFill
        border.width: 1
        border.color: Theme.glassStroke
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            z: -1
            radius: 19
            visible: root.glowColor.a > 0
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(root.glowColor.r, root.glowColor.g, root.glowColor.b, 0.35)
        }
    }
    // The header line and, 6 points below it, the title: the card's height is worked out from the
    // same fonts and paddings, so the text fills it with even space above and below.
    contentItem: Column {
        spacing: 6
        Row {
            spacing: 6
            width: parent.width
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                visible: root.status !== ChatDeckCardModel.Done
                color: root.status === ChatDeckCardModel.Completed ? "#30d158"
                    : root.status === ChatDeckCardModel.NeedsApproval ? Theme.systemOrange
                    : root.status === ChatDeckCardModel.Interrupted ? Theme.destructive : Theme.systemBlue
            }
            PlainText {
                width: parent.width - 60
                text: root.folderTitle
                elide: Text.ElideRight
                font: NotchViews.cardHeaderFont
                color: Theme.secondaryText
            }
            PlainText {
                text: root.age
                font: NotchViews.cardHeaderFont
                color: Theme.tertiaryText
            }
        }
        PlainText {
            objectName: "notchCardTitle"
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: NotchViews.cardTitleFont
            color: Theme.primaryText
        }
    }
    leftPadding: 14
    rightPadding: 14
    topPadding: root.isCompact ? 12 : 24
    bottomPadding: root.isCompact ? 12 : root.showsPeek ? 0 : 24

    NotchCardImagePeek {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: root.showsPeek
        paths: root.showsPeek ? root.imagePaths : []
        onImageLoaded: (path, tint) => root.imageLoaded(path, tint)
    }

    // "Open <title>": a title is shown as typed, never as markup.
    ToolTip {
        id: toolTip

        objectName: "notchCardToolTip"
        visible: root.hovered
        delay: 800
        text: root.toolTip
        contentItem: PlainText {
            text: toolTip.text
            font: toolTip.font
            wrapMode: Text.Wrap
            color: toolTip.palette.toolTipText
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.contextMenuRequested()
    }

    ChatDeckWorkingBorder {
        anchors.fill: parent
        visible: root.status === ChatDeckCardModel.Working
        energyTint: root.energyTint
        radius: 16
        hugsShape: true
        lineWidth: 1.6
    }
}

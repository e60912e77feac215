import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects

// The favourite star of the focused model: filled with a warm gradient and a glow while starred,
// an outline otherwise; it bounces when the state changes.
T.AbstractButton {
    id: root

    required property bool isStarred
    required property string modelLabel

    objectName: "modelPickerFavoriteButton"
    implicitWidth: 30
    implicitHeight: 30
    Accessible.role: Accessible.Button
    Accessible.name: isStarred ? qsTr("Remove %1 from Favorites").arg(modelLabel) : qsTr("Add %1 to Favorites").arg(modelLabel)
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: isStarred ? qsTr("Remove from Favorites (F)") : qsTr("Add to Favorites (F)")

    onIsStarredChanged: {
        if (!MotionPreferences.reduceMotion)
            bounce.restart();
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    SequentialAnimation {
        id: bounce

        NumberAnimation { target: root.contentItem; property: "scale"; to: 1.28; duration: 110; easing.type: Easing.OutQuad }
        NumberAnimation { target: root.contentItem; property: "scale"; to: 1; duration: 220; easing.type: Easing.OutBack }
    }

    contentItem: Text {
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.isStarred ? "\u2605" : "\u2606"
        color: root.isStarred ? Qt.rgba(1, 0.9, 0.67, 1) : Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 13
        font.weight: Font.DemiBold
        style: root.isStarred ? Text.Raised : Text.Normal
        styleColor: Qt.rgba(1, 0.62, 0.04, 0.5)
    }
}

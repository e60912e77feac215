pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// A figure on one line whose changed characters roll in place when its text changes: the old
// character leaves upwards as the new one rises from below, the rest stands still (under reduced
// motion the changed characters cross-fade in place). The first text shows at once. At rest it is
// one Text, which may shrink to `minimumScale` of its size to fit before it is cut short.
Item {
    id: root

    property string text
    property color color: Theme.primaryText
    property font font
    property int horizontalAlignment: Text.AlignLeft
    property real minimumScale: 1
    // Whether a change is on its way (its columns show in place of the text).
    readonly property bool rolling: roll.running
    readonly property var motion: UsageViews.rollingMotion(MotionPreferences.reduceMotion)
    // The text that the last change left, where the next one starts.
    property string settled
    property var columns: []
    property real progress: 1
    property bool ready: false

    implicitWidth: still.implicitWidth
    implicitHeight: still.implicitHeight
    Component.onCompleted: {
        root.settled = root.text;
        root.ready = true;
    }
    onTextChanged: {
        const from = root.settled;
        root.settled = root.text;
        if (!root.ready || !root.visible || from.length === 0 || from === root.text || still.truncated) {
            roll.stop();
            root.progress = 1;
            return;
        }
        root.columns = UsageViews.rollingColumns(from, root.text);
        roll.restart();
    }

    PlainText {
        id: still

        objectName: "rollingStill"
        width: root.width
        text: root.text
        color: root.color
        font: root.font
        horizontalAlignment: root.horizontalAlignment
        fontSizeMode: root.minimumScale < 1 ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: Math.max(1, Math.floor(root.font.pixelSize * root.minimumScale))
        maximumLineCount: 1
        elide: Text.ElideRight
        opacity: roll.running ? 0 : 1
    }
    Row {
        id: rolled

        x: root.horizontalAlignment === Text.AlignRight ? root.width - rolled.width
            : root.horizontalAlignment === Text.AlignHCenter ? (root.width - rolled.width) / 2 : 0
        visible: roll.running
        Accessible.ignored: true

        Repeater {
            model: roll.running ? root.columns : []

            Item {
                id: column

                required property var modelData
                readonly property real travel: column.modelData.rolls ? root.motion.travel * column.height : 0

                width: before.implicitWidth + (after.implicitWidth - before.implicitWidth) * root.progress
                height: still.height
                clip: column.modelData.rolls

                PlainText {
                    id: before

                    visible: column.modelData.rolls
                    y: -column.travel * root.progress
                    opacity: 1 - root.progress
                    text: column.modelData.from
                    color: root.color
                    font.family: root.font.family
                    font.weight: root.font.weight
                    font.pixelSize: still.fontInfo.pixelSize
                }
                PlainText {
                    id: after

                    y: column.travel * (1 - root.progress)
                    opacity: column.modelData.rolls ? root.progress : 1
                    text: column.modelData.to
                    color: root.color
                    font.family: root.font.family
                    font.weight: root.font.weight
                    font.pixelSize: still.fontInfo.pixelSize
                }
            }
        }
    }
    NumberAnimation {
        id: roll

        target: root
        property: "progress"
        from: 0
        to: 1
        duration: root.motion.duration
        easing.type: Easing.OutCubic
    }
}

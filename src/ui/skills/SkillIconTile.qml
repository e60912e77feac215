pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// A skill's square icon wherever a skill is shown: its picture, clipped to a rounded square, or a
// symbol on glass when it has none or the picture does not load; a small spinner while the picture
// loads. Every picture is read and decoded off the GUI thread, at a size fit for the tile, so a
// file that never answers (a FIFO) cannot hold up the window.
Item {
    id: root

    property url iconURL
    property string fallbackSymbol: "sparkles"
    property real size: 56

    readonly property real scaleFactor: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 2
    readonly property real inset: SkillIconStyle.inset(size, scaleFactor)
    readonly property real radius: SkillIconStyle.cornerRadius(size, scaleFactor)
    readonly property real pictureSide: SkillIconStyle.pictureSide(size, scaleFactor)
    readonly property bool hasPicture: SkillIconStyle.isPicture(iconURL)
    readonly property bool showsPicture: hasPicture && picture.status === Image.Ready
    readonly property bool isWaiting: hasPicture && picture.status === Image.Loading

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    GlassSurface {
        anchors.fill: parent
        anchors.margins: root.inset
        radius: root.radius
        visible: !root.showsPicture
    }
    Image {
        anchors.centerIn: parent
        width: SkillIconStyle.symbolSize(root.size, root.scaleFactor)
        height: width
        visible: !root.showsPicture && !root.isWaiting
        source: SkillIconStyle.symbolSource(root.fallbackSymbol)
        sourceSize.width: Math.ceil(width * root.scaleFactor)
        sourceSize.height: Math.ceil(height * root.scaleFactor)
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: Math.min(20, root.pictureSide)
        height: width
        visible: root.isWaiting
        running: visible
    }
    Image {
        id: picture

        objectName: "skillIconPicture"
        anchors.centerIn: parent
        width: root.pictureSide
        height: root.pictureSide
        visible: root.showsPicture
        source: SkillIconStyle.pictureSource(root.iconURL)
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        sourceSize.width: SkillIconStyle.thumbnailPixels(root.size, root.scaleFactor)
        sourceSize.height: SkillIconStyle.thumbnailPixels(root.size, root.scaleFactor)
        layer.enabled: root.showsPicture
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: picture.width
                height: picture.height
                radius: root.radius
            }
        }
    }
}

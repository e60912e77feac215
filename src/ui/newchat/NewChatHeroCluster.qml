import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The hero of the new-chat stage: the application's icon, the title "Let's build" and a footer
// that the caller builds, centred on the stage's bloom. It steps back a little while a draft is
// prepared. A hero that continues the start-up stage (`isContinuation`) shows its icon and title in
// place at once; the footer always enters.
Item {
    id: root

    property real composerInsetHeight: 148
    property bool isPrepared: false
    property bool isContinuation: false
    // Built with `layout`: the stage's metrics.
    property Component footer
    readonly property alias layout: metrics
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    NewChatStageMetrics {
        id: metrics
        paneWidth: root.width
        paneHeight: root.height
        composerInsetHeight: root.composerInsetHeight
    }

    Flickable {
        id: stage

        y: metrics.stageTop
        width: root.width
        height: metrics.stageHeight
        contentWidth: width
        contentHeight: Math.max(height, hero.implicitHeight + metrics.heroTopPadding + 20)
        boundsBehavior: contentHeight > height ? Flickable.DragOverBounds : Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: false

        Column {
            id: hero

            x: (stage.width - width) / 2
            y: metrics.heroTopPadding + (root.isPrepared && !root.reduceMotion ? -6 : 0)
            width: Math.min(metrics.heroMaximumWidth, stage.width - 2 * metrics.heroHorizontalPadding)
            spacing: 0
            opacity: root.isPrepared ? 0.86 : 1
            scale: root.isPrepared && !root.reduceMotion ? 0.988 : 1

            Behavior on y {
                NumberAnimation { duration: root.reduceMotion ? 120 : 340; easing.type: Easing.OutCubic }
            }
            Behavior on opacity {
                NumberAnimation { duration: root.reduceMotion ? 120 : 340; easing.type: Easing.OutCubic }
            }
            Behavior on scale {
                NumberAnimation { duration: 340; easing.type: Easing.OutCubic }
            }

            NewChatEntrance {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                isSuppressed: root.isContinuation
                blurs: true

                NewChatAppIconMark {}
            }

            NewChatEntrance {
                anchors.horizontalCenter: parent.horizontalCenter
                width: title.implicitWidth
                height: title.implicitHeight
                isSuppressed: root.isContinuation
                blurs: true

                NewChatTitle {
                    id: title
                    pixelSize: metrics.titleFontSize
                    tracking: metrics.titleTracking
                }
            }

            Item {
                width: 1
                height: metrics.footerSpacing
            }

            NewChatEntrance {
                anchors.horizontalCenter: parent.horizontalCenter
                width: footerLoader.implicitWidth
                height: footerLoader.implicitHeight
                delay: 0.14

                Loader {
                    id: footerLoader
                    sourceComponent: root.footer
                }
            }
        }
    }
}

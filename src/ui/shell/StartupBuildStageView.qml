import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat
import Corvane.Ui.Shell

// The full-window screen shown while the application signs in: the new-chat stage's bloom and
// hero, with a status footer of the loading orb and the title, and the detail under them. Its
// bloom runs from `bloomEpoch`, so the main window's new-chat stage continues it without a jump.
Item {
    id: root

    required property string title
    required property string detail
    required property date bloomEpoch
    property string accessibilityLabel: title
    // Read once: the composer's remembered height lays the stage out as the chat will be.
    readonly property real composerInsetHeight: ComposerInset.remembered()

    Accessible.role: Accessible.StaticText
    Accessible.name: accessibilityLabel

    NewChatBloomBackdrop {
        anchors.fill: parent
        composerInsetHeight: root.composerInsetHeight
        isResolving: false
        energyTint: "blue"
        epoch: root.bloomEpoch
    }

    NewChatHeroCluster {
        anchors.fill: parent
        composerInsetHeight: root.composerInsetHeight
        isPrepared: false
        isContinuation: false
        // qmllint disable unqualified
        footer: Component {
            StartupStatusFooter {
                title: root.title
                detail: root.detail
                footerWidth: metrics.statusFooterWidth
            }
        }
    }

    NewChatStageMetrics {
        id: metrics
        paneWidth: root.width
        paneHeight: root.height
        composerInsetHeight: root.composerInsetHeight
    }

    // The footer's width follows the stage's size class.
    component StartupStatusFooter: Item {
        id: footer
        // qmllint enable unqualified

        required property string title
        required property string detail
        required property real footerWidth

        implicitWidth: footerWidth
        implicitHeight: 42
        Accessible.ignored: true

        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 6

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8

                ThreadLoadingOrb {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                }
                PlainText {
                    objectName: "startupStageTitle"
                    width: Math.min(implicitWidth, footer.width - 20)
                    text: footer.title
                    color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.86)
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            PlainText {
                width: parent.width
                visible: footer.detail.length > 0
                text: footer.detail
                color: Theme.secondaryText
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}

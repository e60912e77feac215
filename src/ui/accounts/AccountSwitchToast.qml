import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage
import Corvane.Ui.Accounts

// The capsule that announces a switch on a usage limit: the account now in use and the one that ran
// out. A click dismisses it.
Item {
    id: root

    required property AccountSwitchToastState toast
    property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property usageRingPalette ringPalette: UsageViews.palette(toast.provider === "codex" ? "codex" : "claude")

    implicitWidth: row.implicitWidth + 26
    implicitHeight: row.implicitHeight + 16
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.toast.title + ". " + root.toast.detail

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
    }
    EnergyHaloStroke {
        anchors.fill: parent
        baseColor: root.ringPalette.solid
        highlightColor: "white"
        lineWidth: 1.3
        sweepPeriod: 2.6
        outsetScale: Qt.size(1.02, 1.06)
        reduceMotion: root.reduceMotion
    }

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        spacing: 12
        AccountProviderIcon {
            provider: root.toast.provider === "codex" ? "codex" : "claude"
            size: 20
            frameSize: 30
        }
        ColumnLayout {
            spacing: 1
            PlainText {
                objectName: "toastTitle"
                Layout.maximumWidth: 360
                text: root.toast.title
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            PlainText {
                objectName: "toastDetail"
                Layout.maximumWidth: 360
                text: root.toast.detail
                color: Theme.secondaryText
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
    }

    TapHandler {
        onTapped: root.toast.dismiss(root.toast.eventId)
    }
}

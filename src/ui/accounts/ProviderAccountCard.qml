pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage
import Corvane.Ui.Accounts

// One account of a provider's deck: its rings and share left, name and subtitle, up to two window
// rows and the status capsule. A click makes it the active account, or signs it in when it needs
// that; the context menu also signs in again, renames and removes (extra accounts only).
Item {
    id: root

    required property ProviderAccountDeckViewModel deck
    required property string accountId
    required property string label
    required property string subtitle
    required property string centreText
    required property string capsuleText
    required property string spokenSummary
    required property string emptyWindowsText
    required property string email
    required property string nickname
    required property var windows
    required property bool isActive
    required property bool isPrimary
    required property bool needsSignIn
    required property bool isAtLimit
    property bool reduceMotion: MotionPreferences.reduceMotion

    readonly property usageRingPalette ringPalette: UsageViews.palette(deck.provider)
    readonly property bool hovered: hover.hovered

    implicitWidth: 236
    implicitHeight: 186

    HoverHandler {
        id: hover
        cursorShape: root.isActive && !root.needsSignIn ? Qt.ArrowCursor : Qt.PointingHandCursor
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }

    ScaleOnPressButton {
        id: button
        objectName: "accountCardButton"
        anchors.fill: parent
        pressedScale: 0.96
        pressedOpacity: 1.0
        duration: 0.2
        enabled: !root.isActive || root.needsSignIn
        onClicked: root.deck.choose(root.accountId)
        Accessible.name: root.spokenSummary
        Accessible.selected: root.isActive

        Item {
            anchors.fill: parent
            scale: root.hovered && !root.isActive && !root.needsSignIn ? 1.025 : 1
            Behavior on scale { enabled: !root.reduceMotion; SpringAnimation { spring: 4; damping: 0.8 } }

            GlassSurface {
                anchors.fill: parent
                radius: 22
            }
            Rectangle {
                objectName: "activeHalo"
                anchors.fill: parent
                radius: 22
                visible: root.isActive
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(root.ringPalette.solid.r, root.ringPalette.solid.g, root.ringPalette.solid.b, 0.22) }
                    GradientStop { position: 0.6; color: Qt.rgba(root.ringPalette.end.r, root.ringPalette.end.g, root.ringPalette.end.b, 0.06) }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.05) }
                }
                EnergyHaloStroke {
                    anchors.fill: parent
                    radius: 22
                    baseColor: root.ringPalette.solid
                    highlightColor: "white"
                    lineWidth: 1.4
                    sweepPeriod: 4.2
                    outsetScale: Qt.size(1.01, 1.012)
                    reduceMotion: root.reduceMotion
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                visible: !root.isActive
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, root.hovered ? 0.28 : 0.14)
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 14
                opacity: root.isAtLimit && !root.isActive ? 0.6 : 1

                RowLayout {
                    spacing: 12
                    Item {
                        Layout.preferredWidth: 54
                        Layout.preferredHeight: 54
                        opacity: root.needsSignIn ? 0.35 : 1
                        UsageActivityRing {
                            anchors.fill: parent
                            hasFraction: root.windows.length > 0
                            fraction: root.windows.length > 0 ? root.windows[0].remainingFraction : 0
                            ringPalette: root.ringPalette
                            lineWidth: 6
                            entranceDelay: 0.05
                        }
                        UsageActivityRing {
                            anchors.fill: parent
                            anchors.margins: 8
                            visible: root.windows.length > 1
                            hasFraction: root.windows.length > 1
                            fraction: root.windows.length > 1 ? root.windows[1].remainingFraction : 0
                            ringPalette: root.ringPalette
                            lineWidth: 6
                            entranceDelay: 0.15
                        }
                        PlainText {
                            objectName: "centreText"
                            anchors.centerIn: parent
                            text: root.centreText
                            color: root.isAtLimit ? Theme.secondaryText : Theme.primaryText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        PlainText {
                            objectName: "accountLabel"
                            Layout.fillWidth: true
                            text: root.label
                            color: Theme.primaryText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            elide: Text.ElideMiddle
                        }
                        PlainText {
                            objectName: "accountSubtitle"
                            Layout.fillWidth: true
                            text: root.subtitle
                            color: Theme.secondaryText
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 6
                    Repeater {
                        model: root.windows
                        delegate: RowLayout {
                            id: windowRow
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            PlainText {
                                Layout.preferredWidth: 48
                                text: windowRow.modelData.title
                                color: Theme.secondaryText
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            UsageWindowBar {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 6
                                fraction: windowRow.modelData.remainingFraction
                                ringPalette: root.ringPalette
                            }
                            PlainText {
                                Layout.preferredWidth: 36
                                text: windowRow.modelData.percentLeftText
                                color: Theme.primaryText
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignRight
                            }
                        }
                    }
                    PlainText {
                        Layout.fillWidth: true
                        Layout.minimumHeight: 36
                        visible: root.windows.length === 0
                        text: root.emptyWindowsText
                        color: Theme.tertiaryText
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                        verticalAlignment: Text.AlignTop
                    }
                }

                AccountStatusCapsule {
                    text: root.capsuleText
                    isActive: root.isActive && !root.needsSignIn
                    needsSignIn: root.needsSignIn
                    isAtLimit: root.isAtLimit
                    hovered: root.hovered
                    ringPalette: root.ringPalette
                    reduceMotion: root.reduceMotion
                }
            }
        }
    }

    Menu {
        id: contextMenu
        MenuItem {
            text: qsTr("Use This Account")
            visible: !root.isActive && !root.needsSignIn
            height: visible ? implicitHeight : 0
            onTriggered: root.deck.choose(root.accountId)
        }
        MenuItem {
            text: qsTr("Sign In Again")
            onTriggered: root.deck.signInAgain(root.accountId)
        }
        MenuItem {
            text: qsTr("Rename…")
            visible: !root.isPrimary
            height: visible ? implicitHeight : 0
            onTriggered: renamePopup.openWith(root.nickname)
        }
        MenuItem {
            text: qsTr("Remove Account")
            visible: !root.isPrimary
            height: visible ? implicitHeight : 0
            onTriggered: root.deck.remove(root.accountId)
        }
    }

    AccountRenamePopup {
        id: renamePopup
        y: root.height
        placeholder: root.email.length > 0 ? root.email : qsTr("Name")
        onSaved: name => root.deck.rename(root.accountId, name)
    }
}

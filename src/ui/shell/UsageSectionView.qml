import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Accounts
import Corvane.Ui.Effects
import Corvane.Ui.Terrain
import Corvane.Ui.Usage

// The usage section: one scrolling page of six sections (Overview, Limits, Accounts, Tokens, Cost,
// Activity) over the dashboard's face, with a placeholder page until the first usage refresh. The
// accounts block is the process's account store's own; it is left out where there is none.
Flickable {
    id: root

    objectName: "usageDashboard"

    // The dashboard's face (vm.usage.dashboard).
    required property var dashboard
    property ProviderAccountsViewModel accounts: null
    readonly property int sectionSpacing: 26
    readonly property int cardSpacing: 14
    readonly property real contentWidth_: Math.min(root.width - 64, 1000)
    readonly property bool sideBySide: contentWidth_ >= 640
    readonly property bool loaded: root.dashboard.hasLoaded
    // Whether the placeholder page has given way to the loaded page (set once).
    property bool placeholderGone: false

    contentWidth: width
    contentHeight: page.implicitHeight + 120
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Component.onCompleted: root.placeholderGone = root.dashboard.hasLoaded

    // The placeholder page fades into the loaded page once the first refresh is in: a still of the
    // placeholder fades out over the page as it fades in (at once under reduced motion).
    onLoadedChanged: {
        if (!root.loaded || root.placeholderGone)
            return;
        if (MotionPreferences.reduceMotion)
            root.placeholderGone = true;
        else
            pageFade.restart();
    }

    ParallelAnimation {
        id: pageFade

        NumberAnimation {
            target: pageHolder
            property: "opacity"
            from: 0
            to: 1
            duration: 280
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: placeholderStill
            property: "opacity"
            from: 1
            to: 0
            duration: 280
            easing.type: Easing.InOutQuad
        }
        onFinished: root.placeholderGone = true
    }

    Item {
        id: pageHolder

        x: (root.width - width) / 2
        y: 56
        width: root.contentWidth_
        height: page.implicitHeight

        ColumnLayout {
            id: page

            objectName: root.dashboard.hasLoaded ? "usageDashboardPage" : "usageDashboardPlaceholder"
            width: parent.width
            spacing: root.sectionSpacing
            // The placeholder page is drawn greyed out, its texts and pictures reading as neutral
            // shapes; where effects are plain it is only faded.
            opacity: root.dashboard.hasLoaded || !RenderCapabilities.usesPlainEffects ? 1 : 0.45
            layer.enabled: !root.dashboard.hasLoaded && !RenderCapabilities.usesPlainEffects
            layer.effect: ColorOverlay {
                color: Qt.rgba(0.55, 0.57, 0.6, 0.82)
            }

            // The header: the activity sentence and the three chips, on one row when they fit, else the
            // sentence over a row of chips, else over a column of them.
            GridLayout {
                id: header

                readonly property var chipWidths: {
                    const widths = [];
                    for (let i = 0; i < chipRepeater.count; ++i) {
                        const chip = chipRepeater.itemAt(i);
                        widths.push(chip ? chip.implicitWidth : 0);
                    }
                    return widths;
                }
                readonly property int arrangement: UsageViews.headerArrangement(summaryMetrics.advanceWidth,
                    header.chipWidths, root.contentWidth_ - 4)

                objectName: "usageHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 2
                Layout.rightMargin: 2
                columns: header.arrangement === 0 ? 2 : 1
                columnSpacing: 32
                rowSpacing: 10

                TextMetrics {
                    id: summaryMetrics

                    font: summary.font
                    text: summary.text
                }
                PlainText {
                    id: summary

                    objectName: "usageHeaderSummary"
                    Layout.fillWidth: true
                    text: root.dashboard.headerSummary
                    color: Theme.secondaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                Grid {
                    id: chips

                    objectName: "usageHeaderChips"
                    columns: header.arrangement === 2 ? 1 : Math.max(1, chipRepeater.count)
                    columnSpacing: 8
                    rowSpacing: 6

                    Repeater {
                        id: chipRepeater

                        model: root.dashboard.headerChips

                        UsageMetaChip {
                            required property string modelData

                            objectName: "usageHeaderChip"
                            text: modelData
                        }
                    }
                }
            }

            UsageSectionHeading {
                title: qsTr("Overview")
            }
            GridLayout {
                objectName: "overviewTiles"
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                columns: root.contentWidth_ >= 4 * 128 + 3 * 14 ? 4 : 2
                columnSpacing: root.cardSpacing
                rowSpacing: root.cardSpacing

                Repeater {
                    model: root.dashboard.hasLoaded ? root.dashboard.overviewTiles : root.dashboard.placeholderTiles

                    UsageStatTile {
                        required property var model

                        objectName: "overviewTile_" + model.tileId
                        Layout.fillWidth: true
                        value: model.value
                        label: model.label
                        tint: model.tint
                    }
                }
            }

            UsageSectionHeading {
                title: qsTr("Limits")
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                columns: root.sideBySide ? 2 : 1
                columnSpacing: root.cardSpacing
                rowSpacing: root.cardSpacing

                Repeater {
                    model: root.dashboard.hasLoaded ? root.dashboard.providerPanels : root.dashboard.placeholderPanels

                    ProviderUsagePanel {
                        required property var model

                        objectName: "providerPanel_" + model.provider
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        provider: model.provider
                        title: model.title
                        planLabel: model.planLabel
                        message: model.message
                        limits: model.limits
                    }
                }
            }

            UsageSectionHeading {
                visible: root.dashboard.hasLoaded && root.accounts !== null
                title: qsTr("Accounts")
            }
            Loader {
                visible: root.dashboard.hasLoaded && root.accounts !== null
                active: root.accounts !== null
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                // qmllint disable unqualified
                sourceComponent: ProviderAccountsSection {
                    objectName: "providerAccountsSection"
                    width: parent ? parent.width : 0
                    accounts: root.accounts
                    spacing: root.cardSpacing
                }
            }

            UsageSectionHeading {
                title: qsTr("Tokens")
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                spacing: root.cardSpacing

                UsageStatusCard {
                    objectName: "tokenTerrainLoadingCard"
                    visible: !root.dashboard.hasLoaded
                    Layout.fillWidth: true
                    title: qsTr("Token Terrain")
                    message: qsTr("Building your 3D token terrain from local usage history…")
                }
                Loader {
                    objectName: "tokenTerrainLoader"
                    active: root.dashboard.hasLoaded
                    visible: active
                    Layout.fillWidth: true
                    Layout.preferredHeight: 334
                    // qmllint disable unqualified
                    sourceComponent: UsageTokenTerrainCard {
                        objectName: "tokenTerrainCard"
                        peaksJson: root.dashboard.terrainPeaksJson
                    }
                }
                UsageStatusCard {
                    objectName: "tokenHeatmapStatusCard"
                    visible: !root.dashboard.hasCostRecord
                    Layout.fillWidth: true
                    title: qsTr("Token Activity")
                    message: root.dashboard.tokenActivityStatusText
                }
                Loader {
                    objectName: "tokenHeatmapLoader"
                    active: root.dashboard.hasLoaded && root.dashboard.hasCostRecord
                    visible: active
                    Layout.fillWidth: true
                    // qmllint disable unqualified
                    sourceComponent: UsageTokenHeatmapCard {
                        objectName: "tokenHeatmapCard"
                        dashboard: root.dashboard
                    }
                }
            }

            UsageSectionHeading {
                title: qsTr("Cost")
            }
            UsageStatusCard {
                objectName: "costLoadingCard"
                visible: !root.dashboard.hasLoaded || !root.dashboard.hasCostRecord
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                minHeight: 210
                title: qsTr("Estimated API Cost")
                message: root.dashboard.costStatusText
            }
            ColumnLayout {
                visible: root.dashboard.hasLoaded && root.dashboard.hasCostRecord
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                spacing: root.cardSpacing

                GridLayout {
                    objectName: "costTiles"
                    Layout.fillWidth: true
                    columns: root.contentWidth_ >= 4 * 128 + 3 * 14 ? 4 : 2
                    columnSpacing: root.cardSpacing
                    rowSpacing: root.cardSpacing

                    Repeater {
                        model: root.dashboard.costTiles

                        UsageStatTile {
                            required property var model

                            objectName: "costTile_" + model.tileId
                            Layout.fillWidth: true
                            value: model.value
                            label: model.label
                            tint: model.tint
                        }
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: root.sideBySide ? 2 : 1
                    columnSpacing: root.cardSpacing
                    rowSpacing: root.cardSpacing

                    UsageBarListCard {
                        objectName: "costByModelCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        title: qsTr("Cost by Model")
                        trailing: String(root.dashboard.modelCostCount)
                        rows: root.dashboard.modelCostRows
                        rowSpacing: 5
                        emptyText: qsTr("No token usage found yet.")
                    }
                    UsageBarChartCard {
                        objectName: "dailyCostCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        title: qsTr("Daily Cost")
                        trailing: root.dashboard.dailyCostCountText
                        bars: root.dashboard.dailyCostBars
                        note: qsTr("Estimated from local CLI usage logs. Prices updated with current Anthropic API rates.")
                        footnote: root.dashboard.dailyCostUpdatedText
                    }
                }
            }

            UsageSectionHeading {
                visible: root.dashboard.hasLoaded
                title: qsTr("Activity")
            }
            GridLayout {
                visible: root.dashboard.hasLoaded
                Layout.fillWidth: true
                Layout.topMargin: -root.sectionSpacing + 10
                columns: root.sideBySide ? 2 : 1
                columnSpacing: root.cardSpacing
                rowSpacing: root.cardSpacing

                UsageBarChartCard {
                    objectName: "sessionsByDayCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: qsTr("Sessions")
                    trailing: "30d"
                    chartHeight: 164
                    bars: root.dashboard.sessionsByDay
                }
                UsageBarChartCard {
                    objectName: "sessionsByHourCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: qsTr("When You Work")
                    trailing: "24h"
                    chartHeight: 152
                    bars: root.dashboard.sessionsByHour
                    axisLabels: [{ text: "12a", bar: 0 }, { text: "6a", bar: 6 }, { text: "12p", bar: 12 }, { text: "6p", bar: 18 }]
                }
                UsageBarListCard {
                    objectName: "projectBreakdownCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: qsTr("Usage by Project")
                    trailing: root.dashboard.projectRows.length > 0 ? String(root.dashboard.projectRows.length) : ""
                    rows: root.dashboard.projectRows
                    tint: "#70acea"
                    emptyText: qsTr("No session history yet.")
                }
                UsageRecentSessionsCard {
                    objectName: "recentSessionsCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    sessions: root.dashboard.recentSessions
                }
            }
        }
        ShimmerOnce {
            anchors.fill: page
            target: page
            opacity: root.loaded ? 0 : 1
        }
    }
    // The still is kept current while the placeholder shows, drawn but clipped away until the fade
    // (a hidden or transparent still would not be kept current).
    Item {
        x: pageHolder.x
        y: pageHolder.y
        width: pageHolder.width
        height: pageFade.running ? pageHolder.height : 0
        clip: true
        visible: !root.placeholderGone

        ShaderEffectSource {
            id: placeholderStill

            objectName: "usagePlaceholderStill"
            width: pageHolder.width
            height: pageHolder.height
            sourceItem: root.placeholderGone ? null : pageHolder
            live: !root.dashboard.hasLoaded
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Accounts
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// The usage section: one scrolling page of six sections (Overview, Limits, Accounts, Tokens, Cost,
// Activity) over the dashboard's face, with a placeholder page until the first usage refresh. The
// accounts block is the process's account store's own; it is left out where there is none.
Flickable {
    id: root

    objectName: "usageDashboard"

    // The dashboard's face (vm.usage.dashboard).
    required property var dashboard
    property ProviderAccountsFace accounts: null
    readonly property int sectionSpacing: 26
    readonly property int cardSpacing: 14
    readonly property real contentWidth_: Math.min(root.width - 64, 1000)
    readonly property bool sideBySide: contentWidth_ >= 640

    contentWidth: width
    contentHeight: page.implicitHeight + 120
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: page

        objectName: root.dashboard.hasLoaded ? "usageDashboardPage" : "usageDashboardPlaceholder"
        x: (root.width - width) / 2
        y: 56
        width: root.contentWidth_
        spacing: root.sectionSpacing

        // The header: the activity sentence and the three chips, on one row when they fit.
        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            columns: summary.implicitWidth + chips.implicitWidth + 32 <= root.contentWidth_ ? 2 : 1
            rowSpacing: 10

            Text {
                id: summary

                objectName: "usageHeaderSummary"
                Layout.fillWidth: true
                text: root.dashboard.headerSummary
                color: Theme.secondaryText
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Flow {
                id: chips

                Layout.fillWidth: parent.columns === 1
                spacing: 8

                Repeater {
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
                model: root.dashboard.hasLoaded ? root.dashboard.overviewTiles
                    : [0, 1, 2, 3].map(() => ({ value: "0000", label: qsTr("Loading"), tint: "#59a8ff" }))

                UsageStatTile {
                    required property var modelData

                    objectName: "overviewTile_" + modelData.label
                    Layout.fillWidth: true
                    value: modelData.value
                    label: modelData.label
                    tint: modelData.tint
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
                model: root.dashboard.hasLoaded ? root.dashboard.providerPanels : [
                    { provider: "codex", title: "Codex", planLabel: "Plus", message: "", limits: [
                            { id: "codex-loading", title: qsTr("Weekly"), percentText: "62% left", progress: 0.62, resetText: "Resets in 0d 0h" }] },
                    { provider: "claude", title: "Claude", planLabel: "Pro", message: "", limits: [
                            { id: "claude-session-loading", title: qsTr("5-hour"), percentText: "48% left", progress: 0.48, resetText: "Resets in 0h 0m" },
                            { id: "claude-week-loading", title: qsTr("Weekly"), percentText: "72% left", progress: 0.72, resetText: "Resets in 0d 0h" }] }]

                ProviderUsagePanel {
                    required property var modelData

                    objectName: "providerPanel_" + modelData.provider
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    panel: modelData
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

            // The place of the token terrain.
            UsageStatusCard {
                objectName: "tokenTerrainCard"
                Layout.fillWidth: true
                title: qsTr("Token Terrain")
                message: qsTr("Building your 3D token terrain from local usage history…")
            }
            UsageStatusCard {
                objectName: "tokenHeatmapStatusCard"
                visible: !root.dashboard.hasCostRecord
                Layout.fillWidth: true
                title: qsTr("Token Activity")
                message: root.dashboard.hasLoaded
                    ? qsTr("No Claude token logs were found yet, so the token heatmap is empty.")
                    : qsTr("Preparing token totals and the daily heatmap from your local Claude logs…")
            }
            Loader {
                objectName: "tokenHeatmapLoader"
                active: root.dashboard.hasLoaded && root.dashboard.hasCostRecord
                visible: active
                Layout.fillWidth: true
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
            message: qsTr("Calculating model and daily cost estimates from your local Claude logs…")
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
                        required property var modelData

                        objectName: "costTile_" + modelData.label
                        Layout.fillWidth: true
                        value: modelData.value
                        label: modelData.label
                        tint: modelData.tint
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
                axisLabels: ["12a", "6a", "12p", "6p"]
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
}

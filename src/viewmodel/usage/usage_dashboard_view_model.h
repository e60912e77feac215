#pragma once

#include "usage/usage_dashboard_figures.h"
#include "usage/usage_token_heatmap.h"
#include "viewmodel/usage/provider_usage_panel_model.h"
#include "viewmodel/usage/usage_stat_tile_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class Clock;
struct UsageState;
template <typename T> class Published;

// The usage dashboard's face (vm.usage.dashboard): everything the page shows, as small lists of
// finished texts, fractions and colours. The tiles and the provider panels are models keyed by
// identity whose rows change in place, so that a figure on screen rolls from its old value to its
// new one. It keeps the last UsageDashboardData and rebuilds its lists only when a freshly made one
// differs, so a published change that the dashboard does not
// show (a streamed message of a run) costs one comparison. The heatmap's selections were worked
// out on the usage worker (UsageDashboardAggregates): choosing a project only picks one of them.
// GUI thread.
class UsageDashboardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by UsageViewModel")
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY changed)
    Q_PROPERTY(int rebuildCount READ rebuildCount NOTIFY changed)
    Q_PROPERTY(QString headerSummary READ headerSummary NOTIFY changed)
    Q_PROPERTY(QStringList headerChips READ headerChips NOTIFY changed)
    Q_PROPERTY(UsageStatTileModel *overviewTiles READ overviewTiles CONSTANT)
    Q_PROPERTY(ProviderUsagePanelModel *providerPanels READ providerPanels CONSTANT)
    // What the placeholder page shows in their places until the first refresh.
    Q_PROPERTY(UsageStatTileModel *placeholderTiles READ placeholderTiles CONSTANT)
    Q_PROPERTY(ProviderUsagePanelModel *placeholderPanels READ placeholderPanels CONSTANT)
    Q_PROPERTY(bool hasCostRecord READ hasCostRecord NOTIFY changed)
    // What the token activity and cost cards say while they have no record.
    Q_PROPERTY(QString tokenActivityStatusText READ tokenActivityStatusText NOTIFY changed)
    Q_PROPERTY(QString costStatusText READ costStatusText NOTIFY changed)
    Q_PROPERTY(UsageStatTileModel *costTiles READ costTiles CONSTANT)
    Q_PROPERTY(int modelCostCount READ modelCostCount NOTIFY changed)
    Q_PROPERTY(QVariantList modelCostRows READ modelCostRows NOTIFY changed)
    Q_PROPERTY(QVariantList dailyCostBars READ dailyCostBars NOTIFY changed)
    Q_PROPERTY(QString dailyCostCountText READ dailyCostCountText NOTIFY changed)
    Q_PROPERTY(QString dailyCostUpdatedText READ dailyCostUpdatedText NOTIFY changed)
    Q_PROPERTY(QVariantList sessionsByDay READ sessionsByDay NOTIFY changed)
    Q_PROPERTY(QVariantList sessionsByHour READ sessionsByHour NOTIFY changed)
    Q_PROPERTY(QVariantList projectRows READ projectRows NOTIFY changed)
    Q_PROPERTY(QVariantList recentSessions READ recentSessions NOTIFY changed)
    // The token heatmap of the selected project ("" for all projects).
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY heatmapChanged)
    Q_PROPERTY(QString selectedProjectPath READ selectedProjectPath NOTIFY heatmapChanged)
    Q_PROPERTY(QString selectedProjectLabel READ selectedProjectLabel NOTIFY heatmapChanged)
    Q_PROPERTY(QVariantList headlineMetrics READ headlineMetrics NOTIFY heatmapChanged)
    Q_PROPERTY(QVariantList detailMetrics READ detailMetrics NOTIFY heatmapChanged)
    Q_PROPERTY(QString heatmapDescription READ heatmapDescription NOTIFY heatmapChanged)
    Q_PROPERTY(QList<int> cellLevels READ cellLevels NOTIFY heatmapChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY heatmapChanged)
    Q_PROPERTY(QVariantList monthMarkers READ monthMarkers NOTIFY heatmapChanged)
    // The token terrain's peaks as the JSON its page reads ({"peaks": [...]}).
    Q_PROPERTY(QString terrainPeaksJson READ terrainPeaksJson NOTIFY terrainChanged)

public:
    UsageDashboardViewModel(
        const UsageState &state, const Published<bool> &isCodexConnected, const Clock &clock, QObject *parent);
    ~UsageDashboardViewModel() override;

    // The data as the window's state gives it now.
    UsageDashboardData makeData() const;

    bool hasLoaded() const { return m_data.hasLoadedUsageData; }
    int rebuildCount() const { return m_rebuildCount; }
    QString headerSummary() const { return m_headerSummary; }
    QStringList headerChips() const { return m_headerChips; }
    UsageStatTileModel *overviewTiles() const { return m_overviewTiles; }
    ProviderUsagePanelModel *providerPanels() const { return m_providerPanels; }
    UsageStatTileModel *placeholderTiles() const { return m_placeholderTiles; }
    ProviderUsagePanelModel *placeholderPanels() const { return m_placeholderPanels; }
    bool hasCostRecord() const { return m_data.estimatedCostUsage.has_value(); }
    QString tokenActivityStatusText() const { return UsageDashboardFigures::tokenActivityStatusText(m_data); }
    QString costStatusText() const { return UsageDashboardFigures::costStatusText(m_data); }
    UsageStatTileModel *costTiles() const { return m_costTiles; }
    int modelCostCount() const { return m_modelCostCount; }
    QVariantList modelCostRows() const { return m_modelCostRows; }
    QVariantList dailyCostBars() const { return m_dailyCostBars; }
    QString dailyCostCountText() const { return m_dailyCostCountText; }
    QString dailyCostUpdatedText() const { return m_dailyCostUpdatedText; }
    QVariantList sessionsByDay() const { return m_sessionsByDay; }
    QVariantList sessionsByHour() const { return m_sessionsByHour; }
    QVariantList projectRows() const { return m_projectRows; }
    QVariantList recentSessions() const { return m_recentSessions; }

    QVariantList projectOptions() const;
    QString selectedProjectPath() const { return m_selectedProjectPath.value_or(QString()); }
    QString selectedProjectLabel() const;
    QVariantList headlineMetrics() const;
    QVariantList detailMetrics() const;
    QString heatmapDescription() const;
    QList<int> cellLevels() const;
    int columnCount() const;
    QVariantList monthMarkers() const;
    QString terrainPeaksJson() const { return m_terrainPeaksJson; }

    // Chooses the heatmap's project; "" (or a path no longer among the options) for all projects.
    Q_INVOKABLE void selectProject(const QString &path);
    // The tooltip of the day at a heatmap position: {title, detail}; empty out of range.
    Q_INVOKABLE QVariantMap cellTooltip(int index) const;
    // The grid's measures in a width: {spacing, cellSize, gridWidth, gridHeight, pitch}.
    Q_INVOKABLE QVariantMap gridGeometry(double width) const;
    // Rebuilds the lists when the data changed (also what the listeners call).
    void refresh();

Q_SIGNALS:
    void changed();
    void heatmapChanged();
    void terrainChanged();

private:
    void rebuild();
    // Emits terrainChanged when the peaks' JSON differs from the one shown.
    void updateTerrain();
    const UsageTokenHeatmapSelection *selection() const;

    const UsageState &m_state;
    const Published<bool> &m_isCodexConnected;
    const Clock &m_clock;
    UsageDashboardData m_data;
    std::shared_ptr<const UsageDashboardAggregates> m_aggregates;
    std::optional<QString> m_selectedProjectPath;
    int m_rebuildCount = 0;
    bool m_refreshQueued = false;

    QString m_headerSummary;
    QStringList m_headerChips;
    UsageStatTileModel *m_overviewTiles = nullptr;
    ProviderUsagePanelModel *m_providerPanels = nullptr;
    UsageStatTileModel *m_placeholderTiles = nullptr;
    ProviderUsagePanelModel *m_placeholderPanels = nullptr;
    UsageStatTileModel *m_costTiles = nullptr;
    int m_modelCostCount = 0;
    QVariantList m_modelCostRows;
    QVariantList m_dailyCostBars;
    QString m_dailyCostCountText;
    QString m_dailyCostUpdatedText;
    QVariantList m_sessionsByDay;
    QVariantList m_sessionsByHour;
    QVariantList m_projectRows;
    QVariantList m_recentSessions;
    QString m_terrainPeaksJson;
};

#include "viewmodel/usage/usage_dashboard_view_model.h"

#include "model/visible_characters.h"
#include "platform/clock.h"
#include "usage/usage_token_terrain.h"
#include "viewmodel/base/published.h"
#include "viewmodel/usage/usage_state.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocale>
#include <QMetaObject>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace UsageDashboardFigures;

namespace {

QString hex(const UsageRgb &rgb)
{
    const auto channel = [](double value) { return int(std::round(std::clamp(value, 0.0, 1.0) * 255)); };
    return u"#%1%2%3"_s.arg(channel(rgb.red), 2, 16, QChar(u'0'))
        .arg(channel(rgb.green), 2, 16, QChar(u'0'))
        .arg(channel(rgb.blue), 2, 16, QChar(u'0'));
}

// HSB to an sRGB text colour.
QString hex(const UsageHsv &hsv)
{
    const double h = std::fmod(std::max(0.0, hsv.hue), 1.0) * 6;
    const double s = std::clamp(hsv.saturation, 0.0, 1.0);
    const double v = std::clamp(hsv.brightness, 0.0, 1.0);
    const int sector = int(h);
    const double f = h - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector % 6) {
    case 0:
        return hex(UsageRgb{ v, t, p });
    case 1:
        return hex(UsageRgb{ q, v, p });
    case 2:
        return hex(UsageRgb{ p, v, t });
    case 3:
        return hex(UsageRgb{ p, q, v });
    case 4:
        return hex(UsageRgb{ t, p, v });
    default:
        return hex(UsageRgb{ v, p, q });
    }
}

// A tile's caption is its identity.
QList<UsageStatTileModel::Row> tiles(const QList<UsageStatTileItem> &items)
{
    QList<UsageStatTileModel::Row> rows;
    rows.reserve(items.size());
    for (const UsageStatTileItem &item : items)
        rows.append({ .id = item.label, .value = item.value, .label = item.label, .tint = hex(item.tint) });
    return rows;
}

QList<ProviderUsagePanelModel::Row> panels(const QList<ProviderUsagePanelItem> &items)
{
    QList<ProviderUsagePanelModel::Row> rows;
    for (const ProviderUsagePanelItem &panel : items) {
        QList<ProviderUsageLimitModel::Row> limits;
        for (const ProviderUsageLimitItem &limit : panel.limits) {
            limits.append({
                .id = limit.id,
                .title = limit.title,
                .percentText = remainingPercentText(limit.remainingFraction),
                .progress = std::clamp(limit.remainingFraction, 0.0, 1.0),
                .resetText = limit.resetText,
            });
        }
        rows.append({
            .id = panel.provider,
            .title = panel.title,
            .planLabel = panel.planLabel,
            .message = panel.unavailableMessage.value_or(u"Usage limits unavailable."_s),
            .limits = std::move(limits),
        });
    }
    return rows;
}

// The placeholder page's tiles and panels: neutral figures in the real cards' shapes.
QList<UsageStatTileModel::Row> placeholderTileRows()
{
    QList<UsageStatTileModel::Row> rows;
    for (int i = 0; i < 4; ++i)
        rows.append({ .id = u"loading-%1"_s.arg(i), .value = u"0000"_s, .label = u"Loading"_s, .tint = u"#59a8ff"_s });
    return rows;
}

QList<ProviderUsagePanelModel::Row> placeholderPanelRows()
{
    const auto limit = [](const QString &id, const QString &title, double remaining, const QString &reset) {
        return ProviderUsageLimitItem{ id, title, remaining, reset };
    };
    return panels({
        { u"codex"_s, u"Codex"_s, u"Plus"_s, { limit(u"codex-loading"_s, u"Weekly"_s, 0.62, u"Resets in 0d 0h"_s) },
            QString() },
        { u"claude"_s, u"Claude"_s, u"Pro"_s,
            { limit(u"claude-session-loading"_s, u"5-hour"_s, 0.48, u"Resets in 0h 0m"_s),
                limit(u"claude-week-loading"_s, u"Weekly"_s, 0.72, u"Resets in 0d 0h"_s) },
            QString() },
    });
}

// One bar per value, brightening from first to last.
QVariantList bars(const QList<double> &values, const QStringList &tooltips, const UsageHsv &from, const UsageHsv &step)
{
    QVariantList list;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const UsageHsv colour = barColor(
            i, values.size(), from.hue, from.saturation, from.brightness, step.hue, step.saturation, step.brightness);
        list.append(
            QVariantMap{ { u"value"_s, values[i] }, { u"color"_s, hex(colour) }, { u"tooltip"_s, tooltips.value(i) } });
    }
    return list;
}

// The most characters a row's label holds: a title, a folder or a model name of any length shows
// as the start of its one line (a line of thousands of characters kept the page's layouts from
// settling, and could bring the window down).
constexpr qsizetype rowLabelLimit = 120;

QString rowLabel(const QString &text)
{
    return VisibleCharacters::shortened(text, rowLabelLimit);
}

// Trimmed, first letter upper-cased; blank titles unchanged.
QString capitalizedTitle(const QString &title)
{
    QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return title;
    trimmed[0] = trimmed[0].toUpper();
    return trimmed;
}

QString rateText(double rate)
{
    return QLocale().toString(rate, 'g', 6);
}

} // namespace

UsageDashboardViewModel::UsageDashboardViewModel(
    const UsageState &state, const Published<bool> &isCodexConnected, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_isCodexConnected(isCodexConnected)
    , m_clock(clock)
    , m_overviewTiles(new UsageStatTileModel(this))
    , m_providerPanels(new ProviderUsagePanelModel(this))
    , m_placeholderTiles(new UsageStatTileModel(this))
    , m_placeholderPanels(new ProviderUsagePanelModel(this))
    , m_costTiles(new UsageStatTileModel(this))
{
    m_placeholderTiles->setRows(placeholderTileRows());
    m_placeholderPanels->setRows(placeholderPanelRows());
    // Several values change in one turn of a refresh: one comparison after them.
    const auto queue = [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    };
    m_state.usageSnapshot.addListener(queue);
    m_state.claudeSessionUsage.addListener(queue);
    m_state.codexRateLimitUsage.addListener(queue);
    m_isCodexConnected.addListener(queue);
    m_state.claudeUsageLastUpdatedAt.addListener(queue);
    m_state.estimatedCostUsage.addListener(queue);
    m_state.dashboardAggregates.addListener(queue);
    m_state.hasLoadedUsageData.addListener(queue);
    m_state.hasLoadedEstimatedCost.addListener(queue);
    m_data = makeData();
    m_aggregates = m_state.dashboardAggregates.get();
    rebuild();
    updateTerrain();
}

UsageDashboardViewModel::~UsageDashboardViewModel() = default;

UsageDashboardData UsageDashboardViewModel::makeData() const
{
    UsageDashboardData data;
    data.snapshot = m_state.usageSnapshot.get();
    data.sessionUsage = m_state.claudeSessionUsage.get();
    data.codexUsage = m_state.codexRateLimitUsage.get();
    data.isCodexConnected = m_isCodexConnected.get();
    data.usageLastUpdatedAt = m_state.claudeUsageLastUpdatedAt.get();
    data.setEstimatedCostUsage(m_state.estimatedCostUsage.get());
    data.hasLoadedUsageData = m_state.hasLoadedUsageData.get();
    data.hasLoadedEstimatedCost = m_state.hasLoadedEstimatedCost.get();
    return data;
}

void UsageDashboardViewModel::refresh()
{
    m_refreshQueued = false;
    UsageDashboardData data = makeData();
    const auto &aggregates = m_state.dashboardAggregates.get();
    const bool heatmapMoved = aggregates != m_aggregates;
    if (heatmapMoved) {
        m_aggregates = aggregates;
        // A project that the new history no longer names falls back to all projects.
        if (m_selectedProjectPath && (!m_aggregates || !m_aggregates->byProject.contains(*m_selectedProjectPath)))
            m_selectedProjectPath.reset();
    }
    if (data == m_data) {
        if (heatmapMoved) {
            Q_EMIT heatmapChanged();
            updateTerrain();
        }
        return;
    }
    m_data = std::move(data);
    rebuild();
    Q_EMIT changed();
    Q_EMIT heatmapChanged();
    updateTerrain();
}

void UsageDashboardViewModel::updateTerrain()
{
    // The entries' totals stand for the usage entries, which are absent without a cost record.
    std::optional<QHash<QString, qint64>> entryTotals;
    if (m_data.estimatedCostUsage && m_aggregates)
        entryTotals = m_aggregates->projectTokenTotals;
    const UsageTokenTerrainPayload payload{ UsageTokenTerrain::makePeaks(
        UsageTokenTerrain::terrainProjects(m_data.snapshot.projectBuckets, entryTotals, QDir::homePath())) };
    QString json = QString::fromUtf8(QJsonDocument(payload.toJson()).toJson(QJsonDocument::Compact));
    if (json == m_terrainPeaksJson)
        return;
    m_terrainPeaksJson = std::move(json);
    Q_EMIT terrainChanged();
}

void UsageDashboardViewModel::rebuild()
{
    ++m_rebuildCount;
    const QDateTime now = m_clock.now();
    const QLocale locale;
    const UsageDashboardData &data = m_data;
    m_headerSummary = headerSummaryText(data);
    m_headerChips = headerChipTexts(data, now, locale);
    m_overviewTiles->setRows(tiles(overviewItems(data)));
    m_providerPanels->setRows(panels(UsageDashboardFigures::providerPanels(data, now)));
    m_costTiles->setRows(tiles(costSummaryItems(data, locale)));
    m_modelCostRows.clear();
    m_dailyCostBars.clear();
    m_modelCostCount = 0;
    m_dailyCostCountText = u"0d"_s;
    m_dailyCostUpdatedText.clear();
    if (data.estimatedCostUsage) {
        const ClaudeEstimatedCostUsage &cost = *data.estimatedCostUsage;
        m_modelCostCount = int(cost.modelCosts.size());
        const QList<ClaudeModelCostBreakdown> shown = cost.modelCosts.mid(0, 9);
        double scale = 0.01;
        for (const ClaudeModelCostBreakdown &model : shown)
            scale = std::max(scale, model.amountUSD);
        for (const ClaudeModelCostBreakdown &model : shown) {
            const QString help = QStringList{
                model.modelName,
                u"Input: %1 tokens @ $%2/MTok"_s.arg(locale.toString(model.inputTokens), rateText(model.inputRatePerMTok)),
                u"Output: %1 tokens @ $%2/MTok"_s.arg(
                    locale.toString(model.outputTokens), rateText(model.outputRatePerMTok)),
                u"Cache writes: %1 tokens"_s.arg(locale.toString(model.cacheCreationTokens)),
                u"Cache reads: %1 tokens"_s.arg(locale.toString(model.cacheReadTokens)),
            }.join(u'\n');
            m_modelCostRows.append(QVariantMap{
                { u"id"_s, model.id },
                { u"title"_s, rowLabel(model.modelName) },
                { u"valueText"_s, formatUsageCost(model.amountUSD, locale) },
                { u"progress"_s, model.amountUSD / scale },
                { u"help"_s, help },
            });
        }
        QList<double> values;
        QStringList tips;
        for (const ClaudeCostDayBucket &bucket : cost.dailyBuckets) {
            values.append(bucket.amountUSD);
            tips.append(monthDayText(bucket.date.date(), locale) + u": "_s + formatUsageCost(bucket.amountUSD, locale));
        }
        m_dailyCostBars = bars(values, tips, { 0.58, 0.55, 0.86 }, { 0.04, 0.12, 0.12 });
        m_dailyCostCountText = QString::number(cost.dailyBuckets.size()) + u'd';
        m_dailyCostUpdatedText = u"Updated "_s + monthDayYearText(cost.asOf.toLocalTime().date(), locale);
    }

    QList<double> values;
    QStringList tips;
    for (const UsageSnapshot::DailyBucket &bucket : data.snapshot.dailyBuckets) {
        values.append(double(bucket.value));
        tips.append(monthDayText(bucket.date.date(), locale) + u": %1 sessions"_s.arg(bucket.value));
    }
    m_sessionsByDay = bars(values, tips, { 0.58, 0.50, 0.82 }, { 0.04, 0.15, 0.16 });
    values.clear();
    tips.clear();
    for (const UsageSnapshot::HourBucket &bucket : data.snapshot.hourlyBuckets) {
        values.append(double(bucket.value));
        tips.append(u"%1:00 · %2 sessions"_s.arg(bucket.hour, 2, 10, QChar(u'0')).arg(bucket.value));
    }
    m_sessionsByHour = bars(values, tips, { 0.57, 0.48, 0.82 }, { 0.05, 0.18, 0.16 });

    m_projectRows.clear();
    for (const UsageSnapshot::ProjectBucket &project : data.snapshot.projectBuckets) {
        m_projectRows.append(QVariantMap{
            { u"id"_s, project.id },
            { u"title"_s, rowLabel(project.title) },
            { u"valueText"_s, locale.toString(project.value) + u" msgs"_s }, // the project's messages
            { u"progress"_s, project.fraction },
        });
    }
    m_recentSessions.clear();
    for (const UsageSnapshot::RecentSession &session : data.snapshot.recentSessions) {
        m_recentSessions.append(QVariantMap{
            { u"id"_s, session.id },
            { u"title"_s, rowLabel(capitalizedTitle(session.title)) },
            { u"projectTitle"_s, rowLabel(session.projectTitle) },
            { u"messagesText"_s, u"%1 msgs"_s.arg(session.messageCount) },
            { u"ageText"_s, relativeTimeText(session.modifiedAt, now, locale) },
        });
    }
}

const UsageTokenHeatmapSelection *UsageDashboardViewModel::selection() const
{
    return m_aggregates && m_data.estimatedCostUsage ? &m_aggregates->selection(m_selectedProjectPath) : nullptr;
}

QVariantList UsageDashboardViewModel::projectOptions() const
{
    QVariantList list;
    if (!m_aggregates)
        return list;
    for (const UsageTokenHeatmapProjectOption &option : m_aggregates->projectOptions)
        list.append(QVariantMap{ { u"path"_s, option.path }, { u"menuLabel"_s, option.menuLabel } });
    return list;
}

QString UsageDashboardViewModel::selectedProjectLabel() const
{
    if (m_aggregates && m_selectedProjectPath) {
        for (const UsageTokenHeatmapProjectOption &option : m_aggregates->projectOptions) {
            if (option.path == *m_selectedProjectPath)
                return option.menuLabel;
        }
    }
    return u"All Projects"_s;
}

QVariantList UsageDashboardViewModel::headlineMetrics() const
{
    const UsageTokenHeatmapSelection *current = selection();
    if (!current)
        return {};
    const UsageTokenHeatmapSelectionSummary &s = current->summary;
    const QLocale locale;
    const auto metric = [](const QString &title, const QString &value) {
        return QVariantMap{ { u"title"_s, title }, { u"value"_s, value } };
    };
    return {
        metric(u"Input Tokens"_s, compactTokenCount(s.totalInputTokens, locale)),
        metric(u"Output Tokens"_s, compactTokenCount(s.totalOutputTokens, locale)),
        metric(u"Total Tokens"_s, compactTokenCount(s.totalTokens(), locale)),
    };
}

QVariantList UsageDashboardViewModel::detailMetrics() const
{
    const UsageTokenHeatmapSelection *current = selection();
    if (!current)
        return {};
    const UsageTokenHeatmapSelectionSummary &s = current->summary;
    const QLocale locale;
    const auto metric = [](const QString &title, const QString &value, const QString &subtitle = {}) {
        return QVariantMap{ { u"title"_s, title }, { u"value"_s, value }, { u"subtitle"_s, subtitle } };
    };
    return {
        s.topModel ? metric(u"Most Used Model"_s, rowLabel(s.topModel->modelName),
            u"("_s + compactTokenCount(s.topModel->totalTokens, locale) + u')')
                   : metric(u"Most Used Model"_s, u"No data"_s),
        s.lastActiveModelName ? metric(u"Last Active Model"_s, rowLabel(*s.lastActiveModelName),
            monthDayText(s.lastActiveAt->toLocalTime().date(), locale))
                              : metric(u"Last Active Model"_s, u"No activity"_s),
        metric(u"Longest Streak"_s, streakText(s.longestUsageStreak)),
        metric(u"Current Streak"_s, streakText(s.currentUsageStreak)),
    };
}

QString UsageDashboardViewModel::heatmapDescription() const
{
    if (!m_aggregates || !m_data.estimatedCostUsage)
        return {};
    std::optional<QString> title;
    if (m_selectedProjectPath) {
        for (const UsageTokenHeatmapProjectOption &option : m_aggregates->projectOptions) {
            if (option.path == *m_selectedProjectPath)
                title = option.title;
        }
    }
    return UsageTokenHeatmap::descriptionText(
        title, m_data.estimatedCostUsage->heatmapBuckets.size(), m_data.estimatedCostUsage->daysTracked);
}

QList<int> UsageDashboardViewModel::cellLevels() const
{
    const UsageTokenHeatmapSelection *current = selection();
    return current ? current->render.levels : QList<int>();
}

int UsageDashboardViewModel::columnCount() const
{
    const UsageTokenHeatmapSelection *current = selection();
    return current ? int(current->render.columnCount) : 0;
}

QVariantList UsageDashboardViewModel::monthMarkers() const
{
    QVariantList list;
    if (const UsageTokenHeatmapSelection *current = selection()) {
        for (const UsageTokenHeatmapMonthMarker &marker : current->render.monthMarkers)
            list.append(QVariantMap{ { u"column"_s, int(marker.id) }, { u"label"_s, marker.label } });
    }
    return list;
}

void UsageDashboardViewModel::selectProject(const QString &path)
{
    std::optional<QString> chosen;
    if (!path.isEmpty() && m_aggregates && m_aggregates->byProject.contains(path))
        chosen = path;
    if (chosen == m_selectedProjectPath)
        return;
    m_selectedProjectPath = chosen;
    Q_EMIT heatmapChanged();
}

QVariantMap UsageDashboardViewModel::cellTooltip(int index) const
{
    const UsageTokenHeatmapSelection *current = selection();
    if (!current || index < 0 || index >= current->summary.heatmapBuckets.size())
        return {};
    const ClaudeTokenDayBucket &bucket = current->summary.heatmapBuckets[index];
    const QLocale locale;
    const QDate day = bucket.date.date();
    return {
        { u"title"_s, UsageTokenHeatmap::tooltipTitle(day, locale) },
        { u"detail"_s, UsageTokenHeatmap::tooltipDetail(bucket, day > m_aggregates->referenceDay, locale) },
    };
}

QVariantMap UsageDashboardViewModel::gridGeometry(double width) const
{
    const UsageTokenHeatmapGeometry g = UsageTokenHeatmap::geometry(width, columnCount());
    return {
        { u"spacing"_s, g.spacing },
        { u"cellSize"_s, g.cellSize },
        { u"gridWidth"_s, g.gridWidth },
        { u"gridHeight"_s, g.gridHeight },
        { u"pitch"_s, g.pitch },
    };
}

#pragma once

#include "ui/webtranscript/html/reasoning_display_rows.h"
#include "viewmodel/timeline/timeline_values.h"
#include "viewmodel/transcript/spawned_subagents_value.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QtQml/qqmlregistration.h>

// What the run reasoning card shows: how long the run has worked, what it is doing now, and its
// reasoning rows with their details and spawned subagents. Its inputs are fixed for one card; the
// rows the user opens or closes are remembered for as long as the card is open. Roles: "rowID",
// "text", "details", "isError", "symbolName" (empty: none), "hasDetails", "isExpanded", and for a
// row about a subagent "subagentID", "subagentNickname", "subagentAgentType", "subagentColor",
// "subagentModel", "subagentDescription" (all empty otherwise). GUI thread only.
class RunReasoningCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentRunValue run READ run WRITE setRun NOTIFY inputsChanged)
    Q_PROPERTY(bool isLive READ isLive WRITE setLive NOTIFY inputsChanged)
    Q_PROPERTY(
        SpawnedSubagentsValue spawnedSubagents READ spawnedSubagents WRITE setSpawnedSubagents NOTIFY inputsChanged)
    Q_PROPERTY(bool working READ isWorking NOTIFY inputsChanged)
    Q_PROPERTY(QString activityWord READ activityWord NOTIFY inputsChanged)
    // The current time on the window's clock, which the card moves on every second; "Working for
    // 1m 5s" or "Worked for 3m 7s" at that time.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY durationChanged)
    Q_PROPERTY(QString workedDuration READ workedDuration NOTIFY durationChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY inputsChanged)

public:
    enum Role {
        RowIDRole = Qt::UserRole + 1,
        TextRole,
        DetailsRole,
        IsErrorRole,
        SymbolNameRole,
        HasDetailsRole,
        IsExpandedRole,
        SubagentIDRole,
        SubagentNicknameRole,
        SubagentAgentTypeRole,
        SubagentColorRole,
        SubagentModelRole,
        SubagentDescriptionRole,
    };

    explicit RunReasoningCardModel(QObject *parent = nullptr);

    AgentRunValue run() const { return m_run; }
    void setRun(const AgentRunValue &run);
    bool isLive() const { return m_isLive; }
    void setLive(bool live);
    SpawnedSubagentsValue spawnedSubagents() const { return m_spawned; }
    void setSpawnedSubagents(const SpawnedSubagentsValue &subagents);

    // Live and without a final answer yet.
    bool isWorking() const;
    // The run's current activity ("Reading") while it works; empty otherwise.
    QString activityWord() const;

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    QString workedDuration() const;
    // Opens a closed row or closes an open one; the choice outlasts the row's own live state.
    Q_INVOKABLE void toggleRow(const QString &rowID);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether the final summary, without a writing directive and repeated text, is not blank.
    static bool hasFinalSummary(const AgentRunRecord &run);
    // The header's text for the run: "Working for" while it works, else "Worked for" and its
    // recorded duration, or the time from its start to its end (to `now` while it is live); a run
    // that has ended without recording either reads "Worked".
    static QString workedDurationText(const AgentRunRecord &run, bool working, bool live, const QDateTime &now);

Q_SIGNALS:
    void inputsChanged();
    void durationChanged();

private:
    void rebuild();
    bool isExpanded(const WebRunReasoningDisplayRow &row) const;

    AgentRunValue m_run;
    bool m_isLive = false;
    SpawnedSubagentsValue m_spawned;
    QList<WebRunReasoningDisplayRow> m_rows;
    QHash<QString, bool> m_expansionOverrides;
    QDateTime m_now;
};

#pragma once

#include "viewmodel/timeline/timeline_row_presentation.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>

class InlineDiffModel;

// The rows of a run view as its delegates draw them, keyed by row id: a new presentation changes
// only the rows that differ (inserted, removed or moved by range, dataChanged for the others), so a
// streaming run keeps the delegates of its older rows. Roles: "rowId", "viewKind" (a Kind value),
// "text", "symbol" (empty for none), "isWarning", "applicationName", "details", "isOpen",
// "canToggle", "terminalCommands", "agentName", "agentColor" ("#rrggbb"), "agentType", "agentModel"
// (its display name), "agentDescription", "fileName", "additions", "deletions", "expansionKey",
// "filePath", "diffState" (an InlineDiffState value), "diffLines" (an InlineDiffModel while lines
// show, else null), "diffLineCount", "isLive", "revision".
class TimelineRowModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // The row kinds and diff states as QML reads them.
    enum ViewKind {
        Nothing = int(TimelineRowPresentation::Kind::Nothing),
        SpawnedAgent = int(TimelineRowPresentation::Kind::SpawnedAgent),
        LiveGroup = int(TimelineRowPresentation::Kind::LiveGroup),
        FinishedGroup = int(TimelineRowPresentation::Kind::FinishedGroup),
        TerminalCommands = int(TimelineRowPresentation::Kind::TerminalCommands),
        FinalMessageDivider = int(TimelineRowPresentation::Kind::FinalMessageDivider),
        EditedFile = int(TimelineRowPresentation::Kind::EditedFile),
        Markdown = int(TimelineRowPresentation::Kind::Markdown),
        Icon = int(TimelineRowPresentation::Kind::Icon),
        WorkedEditedFile = int(TimelineRowPresentation::Kind::WorkedEditedFile),
    };
    Q_ENUM(ViewKind)
    enum DiffState {
        NoDiff = int(TimelineRowPresentation::InlineDiffState::None),
        DiffTooLarge = int(TimelineRowPresentation::InlineDiffState::TooLarge),
        DiffLoading = int(TimelineRowPresentation::InlineDiffState::Loading),
        DiffLines = int(TimelineRowPresentation::InlineDiffState::Lines),
        DiffUnavailable = int(TimelineRowPresentation::InlineDiffState::Unavailable),
    };
    Q_ENUM(DiffState)

    enum Role {
        RowIDRole = Qt::UserRole + 1,
        ViewKindRole,
        TextRole,
        SymbolRole,
        IsWarningRole,
        ApplicationNameRole,
        DetailsRole,
        IsOpenRole,
        CanToggleRole,
        TerminalCommandsRole,
        AgentNameRole,
        AgentColorRole,
        AgentTypeRole,
        AgentModelRole,
        AgentDescriptionRole,
        FileNameRole,
        AdditionsRole,
        DeletionsRole,
        ExpansionKeyRole,
        FilePathRole,
        DiffStateRole,
        DiffLinesRole,
        DiffLineCountRole,
        IsLiveRole,
        RevisionRole,
    };

    explicit TimelineRowModel(QObject *parent = nullptr);
    ~TimelineRowModel() override;

    void setRows(QList<TimelineRowPresentation::Row> rows);
    const TimelineRowPresentation::Row *row(const QString &rowID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend struct KeyedRows;

    struct ModelRow {
        QString id; // the key the row's delegate is kept by (the row's id, or its view key)
        int revision = 0;
        TimelineRowPresentation::Row row;
        QString agentModel; // the spawned agent's model display name, made once
        bool operator==(const ModelRow &) const = default;
    };

    QList<ModelRow> m_rows;
    QHash<QString, InlineDiffModel *> m_diffModels; // by row id, for rows whose diff lines show
};

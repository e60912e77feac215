#include "viewmodel/timeline/timeline_row_model.h"

#include "model/model_names.h"
#include "viewmodel/base/keyed_rows.h"
#include "viewmodel/timeline/inline_diff_model.h"

using TimelineRowPresentation::Row;

TimelineRowModel::TimelineRowModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

TimelineRowModel::~TimelineRowModel() = default;

void TimelineRowModel::setRows(QList<Row> rows)
{
    struct Ops {
        // A row keeps its delegate while its key stays: a text row while its text grows, as long as
        // it is drawn by the same kind of view (a delegate is chosen once, by kind).
        QString id(const Row &row) const
        {
            return row.viewKey.isEmpty() ? row.id : row.viewKey + u'|' + QString::number(int(row.kind));
        }
        bool same(const ModelRow &shown, const Row &row) const { return shown.row == row; }
        ModelRow make(Row &row) const
        {
            QString model;
            if (row.agent)
                model = ModelNames::displayName(row.agent->model).value_or(QString());
            QString key = id(row);
            return ModelRow{ std::move(key), 0, std::move(row), std::move(model) };
        }
    };
    const qsizetype before = m_rows.size();
    // The diff models first, so that a row that changes hands its delegate the model it will keep.
    QHash<QString, const Row *> withLines;
    for (const Row &row : std::as_const(rows)) {
        if (!row.diffLines.isEmpty())
            withLines.insert(row.id, &row);
    }
    for (auto it = m_diffModels.begin(); it != m_diffModels.end();) {
        if (withLines.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_diffModels.erase(it);
    }
    for (auto it = withLines.cbegin(); it != withLines.cend(); ++it) {
        InlineDiffModel *&model = m_diffModels[it.key()];
        if (!model)
            model = new InlineDiffModel(this);
        model->setLines(it.value()->diffLines);
    }
    KeyedRows::applyFrom(*this, m_rows, rows, Ops{});
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

const Row *TimelineRowModel::row(const QString &rowID) const
{
    for (const ModelRow &shown : m_rows) {
        if (shown.row.id == rowID)
            return &shown.row;
    }
    return nullptr;
}

int TimelineRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TimelineRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ModelRow &shown = m_rows.at(index.row());
    const Row &row = shown.row;
    switch (role) {
    case RowIDRole:
        return row.id;
    case ViewKindRole:
        return int(row.kind);
    case TextRole:
        return row.text;
    case SymbolRole:
        return row.symbol.value_or(QString());
    case IsWarningRole:
        return row.isWarning;
    case ApplicationNameRole:
        return row.applicationName.value_or(QString());
    case DetailsRole:
        return row.details;
    case IsOpenRole:
        return row.isOpen;
    case CanToggleRole:
        return row.canToggle;
    case TerminalCommandsRole:
        return row.terminalCommands;
    case AgentNameRole:
        return row.agent ? row.agent->nickname : QString();
    case AgentColorRole:
        return row.agent ? row.agent->color.hexName() : QString();
    case AgentTypeRole:
        return row.agent ? row.agent->agentType : QString();
    case AgentModelRole:
        return shown.agentModel;
    case AgentDescriptionRole:
        return row.agent ? row.agent->agentDescription.value_or(QString()) : QString();
    case FileNameRole:
        return row.fileName;
    case AdditionsRole:
        return row.additions;
    case DeletionsRole:
        return row.deletions;
    case ExpansionKeyRole:
        return row.expansionKey;
    case FilePathRole:
        return row.filePath.value_or(QString());
    case DiffStateRole:
        return int(row.diffState);
    case DiffLinesRole:
        return QVariant::fromValue(static_cast<QObject *>(m_diffModels.value(row.id)));
    case DiffLineCountRole:
        return int(row.diffLines.size());
    case IsLiveRole:
        return row.isLive;
    case RevisionRole:
        return shown.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineRowModel::roleNames() const
{
    return {
        { RowIDRole, "rowId" },
        { ViewKindRole, "viewKind" },
        { TextRole, "text" },
        { SymbolRole, "symbol" },
        { IsWarningRole, "isWarning" },
        { ApplicationNameRole, "applicationName" },
        { DetailsRole, "details" },
        { IsOpenRole, "isOpen" },
        { CanToggleRole, "canToggle" },
        { TerminalCommandsRole, "terminalCommands" },
        { AgentNameRole, "agentName" },
        { AgentColorRole, "agentColor" },
        { AgentTypeRole, "agentType" },
        { AgentModelRole, "agentModel" },
        { AgentDescriptionRole, "agentDescription" },
        { FileNameRole, "fileName" },
        { AdditionsRole, "additions" },
        { DeletionsRole, "deletions" },
        { ExpansionKeyRole, "expansionKey" },
        { FilePathRole, "filePath" },
        { DiffStateRole, "diffState" },
        { DiffLinesRole, "diffLines" },
        { DiffLineCountRole, "diffLineCount" },
        { IsLiveRole, "isLive" },
        { RevisionRole, "revision" },
    };
}

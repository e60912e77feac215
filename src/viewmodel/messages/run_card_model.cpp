#include "viewmodel/messages/run_card_model.h"

#include "model/raw_enum.h"

#include <QSet>

RunCardModel::RunCardModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void RunCardModel::setRecord(const AgentRunRecord &record)
{
    setEntries(record.logEntries);
    QString narrative;
    for (auto it = record.logEntries.crbegin(); it != record.logEntries.crend(); ++it) {
        if (it->kind == AgentRunLogKind::AssistantText && !it->detailText) {
            narrative = it->text;
            break;
        }
    }
    const QString activity = rawValue(record.currentActivity);
    const QString status = rawValue(record.status);
    if (record.finalSummary == m_finalText && narrative == m_narrative && activity == m_activity && status == m_status)
        return;
    m_finalText = record.finalSummary;
    m_narrative = narrative;
    m_activity = activity;
    m_status = status;
    ++m_revision;
    Q_EMIT cardChanged();
}

// Entries keep their relative order from one record to the next: the log only appends, changes live
// entries in place and drops entries (the oldest when it is bounded, a live narrative when a run ends).
void RunCardModel::setEntries(const QList<AgentRunLogEntry> &entries)
{
    QSet<QString> newIDs;
    for (const AgentRunLogEntry &entry : entries)
        newIDs.insert(entry.id);
    QSet<QString> oldIDs;
    for (const AgentRunLogEntry &entry : std::as_const(m_entries))
        oldIDs.insert(entry.id);

    qsizetype row = 0;
    qsizetype next = 0;
    while (row < m_entries.size() || next < entries.size()) {
        if (row < m_entries.size() && (next >= entries.size() || !newIDs.contains(m_entries[row].id))) {
            beginRemoveRows({}, int(row), int(row));
            m_entries.removeAt(row);
            endRemoveRows();
            continue;
        }
        if (next < entries.size() && (row >= m_entries.size() || !oldIDs.contains(entries[next].id))) {
            beginInsertRows({}, int(row), int(row));
            m_entries.insert(row, entries[next]);
            endInsertRows();
            ++row;
            ++next;
            continue;
        }
        if (m_entries[row].id != entries[next].id) {
            // Reordered: not something the log does; start over.
            beginResetModel();
            m_entries = entries;
            endResetModel();
            return;
        }
        if (!(m_entries[row] == entries[next])) {
            m_entries[row] = entries[next];
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
        ++row;
        ++next;
    }
}

int RunCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RunCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentRunLogEntry &entry = m_entries[index.row()];
    switch (role) {
    case EntryIDRole:
        return entry.id;
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case KindRole:
        return rawValue(entry.kind);
    case DetailTextRole:
        return entry.detailText ? QVariant(*entry.detailText) : QVariant();
    case TimestampRole:
        return entry.timestamp;
    }
    return {};
}

QHash<int, QByteArray> RunCardModel::roleNames() const
{
    return { { EntryIDRole, "entryID" }, { KindRole, "kind" }, { TextRole, "text" }, { DetailTextRole, "detailText" },
        { TimestampRole, "timestamp" } };
}

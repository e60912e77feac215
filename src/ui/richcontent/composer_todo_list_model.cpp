#include "ui/richcontent/composer_todo_list_model.h"

#include "ui/richcontent/composer_card_text.h"
#include "viewmodel/base/keyed_rows.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

ComposerTodoListModel::ComposerTodoListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_progressText(ComposerCardText::todoProgressText({}))
{ }

void ComposerTodoListModel::setItems(const QList<AgentTodoItem> &items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const AgentTodoItem &item = items[i];
        rows.append({ QString::number(i), int(i + 1), item.displayText(), item.isCompleted(), item.isInProgress(), 0 });
    }
    KeyedRows::apply(*this, m_rows, std::move(rows));
    m_progressText = ComposerCardText::todoProgressText(items);
    Q_EMIT changed();
}

void ComposerTodoListModel::setItemMaps(const QVariantList &items)
{
    m_itemMaps = items;
    QList<AgentTodoItem> records;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        AgentTodoItem record{ map.value(u"content"_s).toString(), map.value(u"status"_s).toString(), std::nullopt };
        if (const QString activeForm = map.value(u"activeForm"_s).toString(); !activeForm.isEmpty())
            record.activeForm = activeForm;
        records.append(record);
    }
    setItems(records);
}

int ComposerTodoListModel::completedCount() const
{
    return int(std::ranges::count_if(m_rows, [](const Row &row) { return row.isCompleted; }));
}

int ComposerTodoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComposerTodoListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NumberRole:
        return row.number;
    case TextRole:
        return row.text;
    case IsCompletedRole:
        return row.isCompleted;
    case IsInProgressRole:
        return row.isInProgress;
    case RevisionRole:
        return row.revision;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerTodoListModel::roleNames() const
{
    return { { NumberRole, "number" }, { TextRole, "text" }, { IsCompletedRole, "isCompleted" },
        { IsInProgressRole, "isInProgress" }, { RevisionRole, "revision" } };
}

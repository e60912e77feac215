#pragma once

#include "viewmodel/base/keyed_rows.h"

#include <QList>
#include <QModelIndex>
#include <QString>

// The rows of a flat list model keyed by row id, brought to a new list by KeyedRows::apply: what
// the model's setRows, row look-up and rowCount share. The model declares
// `friend struct KeyedRows;` and announces its count when `set` says it changed.
template <typename Row> class KeyedRowList
{
public:
    const QList<Row> &rows() const { return m_rows; }
    const Row &at(int row) const { return m_rows.at(row); }
    // The model's rowCount: the rows under the root, none under a row.
    int count(const QModelIndex &parent = {}) const { return parent.isValid() ? 0 : int(m_rows.size()); }

    // The row with `id`; -1 when there is none.
    int rowOf(const QString &id) const
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).id == id)
                return int(row);
        }
        return -1;
    }

    // Brings `model`'s rows to `next`; whether their count changed.
    template <typename Model> bool set(Model &model, QList<Row> next)
    {
        const qsizetype before = m_rows.size();
        KeyedRows::apply(model, m_rows, std::move(next));
        return m_rows.size() != before;
    }

private:
    QList<Row> m_rows;
};

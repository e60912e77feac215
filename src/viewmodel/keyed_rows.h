#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// Brings the rows of a list model from their current state to a new list by row id, announcing
// only what changed: removals and insertions by contiguous range, a move for a row that changed
// place, and dataChanged for the rows whose content differs. Unchanged rows keep their index
// objects and their delegates. When too many rows changed place to be worth moving one by one,
// the model is reset instead.
//
// A Row has a `QString id`, an `int revision` and operator==; the revision is the model's own
// counter: a changed row gets its predecessor's revision plus one, an unchanged row keeps it.
//
// The model declares `friend struct KeyedRows;` so that the update can call its protected
// begin/end functions.
struct KeyedRows {
    // Above this many moves a reset is cheaper than moving rows one at a time.
    static constexpr int maximumMoves = 64;

    template <typename Model, typename Row> static void apply(Model &model, QList<Row> &rows, QList<Row> next)
    {
        QSet<QString> nextIDs;
        nextIDs.reserve(next.size());
        for (const Row &row : std::as_const(next))
            nextIDs.insert(row.id);
        if (nextIDs.size() != next.size())
            return reset(model, rows, std::move(next)); // duplicate ids: no keyed update possible

        // Removals, from the end so the earlier indexes stay valid.
        for (qsizetype end = rows.size(); end > 0;) {
            if (nextIDs.contains(rows.at(end - 1).id)) {
                --end;
                continue;
            }
            qsizetype first = end - 1;
            while (first > 0 && !nextIDs.contains(rows.at(first - 1).id))
                --first;
            model.beginRemoveRows(QModelIndex(), int(first), int(end - 1));
            rows.remove(first, end - first);
            model.endRemoveRows();
            end = first;
        }

        QSet<QString> presentIDs;
        presentIDs.reserve(rows.size());
        for (const Row &row : std::as_const(rows))
            presentIDs.insert(row.id);

        // Insertions and moves, walking the target order.
        int moves = 0;
        for (qsizetype i = 0; i < next.size();) {
            if (i < rows.size() && rows.at(i).id == next.at(i).id) {
                ++i;
                continue;
            }
            if (!presentIDs.contains(next.at(i).id)) {
                qsizetype end = i + 1;
                while (end < next.size() && !presentIDs.contains(next.at(end).id))
                    ++end;
                model.beginInsertRows(QModelIndex(), int(i), int(end - 1));
                rows.insert(i, end - i, Row{});
                for (qsizetype k = i; k < end; ++k)
                    rows[k] = next.at(k);
                model.endInsertRows();
                i = end;
                continue;
            }
            if (++moves > maximumMoves)
                return reset(model, rows, std::move(next));
            qsizetype from = i + 1;
            while (rows.at(from).id != next.at(i).id)
                ++from;
            model.beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
            rows.move(from, i);
            model.endMoveRows();
            ++i;
        }

        // Content, in contiguous ranges of changed rows.
        qsizetype firstChanged = -1;
        for (qsizetype i = 0; i <= rows.size(); ++i) {
            bool changed = false;
            if (i < rows.size()) {
                Row &target = next[i];
                target.revision = rows.at(i).revision;
                if (!(rows.at(i) == target)) {
                    ++target.revision;
                    rows[i] = std::move(target);
                    changed = true;
                }
            }
            if (changed && firstChanged < 0)
                firstChanged = i;
            if (!changed && firstChanged >= 0) {
                Q_EMIT model.dataChanged(model.index(int(firstChanged)), model.index(int(i - 1)));
                firstChanged = -1;
            }
        }
    }

    template <typename Model, typename Row> static void reset(Model &model, QList<Row> &rows, QList<Row> next)
    {
        QHash<QString, int> revisions;
        for (const Row &row : std::as_const(rows))
            revisions.insert(row.id, row.revision);
        model.beginResetModel();
        rows = std::move(next);
        for (Row &row : rows)
            row.revision = revisions.value(row.id, -1) + 1;
        model.endResetModel();
    }
};

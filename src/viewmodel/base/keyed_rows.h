#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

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
        struct Whole {
            const QString &id(const Row &row) const { return row.id; }
            // Rows compare with their revision, which is the model's counter, not content.
            bool same(const Row &row, Row &source) const
            {
                source.revision = row.revision;
                return row == source;
            }
            Row make(Row &source) const { return std::move(source); }
        };
        applyFrom(model, rows, next, Whole{});
    }

    // The same from a list of sources that rows are made of (a model's records, say), so that a
    // row is built only where one is inserted or changed and unchanged rows cost one comparison.
    // `ops` gives `id(source)`, `same(row, source)` (the row shows the source as it is) and
    // `make(source)` (a new row; its revision is set here).
    template <typename Model, typename Row, typename Sources, typename Ops>
    static void applyFrom(Model &model, QList<Row> &rows, Sources &next, const Ops &ops)
    {
        const qsizetype nextSize = next.size();
        QSet<QString> nextIDs;
        nextIDs.reserve(nextSize);
        for (qsizetype i = 0; i < nextSize; ++i)
            nextIDs.insert(ops.id(next[i]));
        if (nextIDs.size() != nextSize)
            return resetFrom(model, rows, next, ops); // duplicate ids: no keyed update possible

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

        // Insertions and moves, walking the target order. A position the walk has passed is final,
        // so an inserted row is marked at its final position and not compared again below.
        std::vector<bool> inserted(size_t(nextSize), false);
        int moves = 0;
        for (qsizetype i = 0; i < nextSize;) {
            if (i < rows.size() && rows.at(i).id == ops.id(next[i])) {
                ++i;
                continue;
            }
            if (!presentIDs.contains(ops.id(next[i]))) {
                qsizetype end = i + 1;
                while (end < nextSize && !presentIDs.contains(ops.id(next[end])))
                    ++end;
                model.beginInsertRows(QModelIndex(), int(i), int(end - 1));
                rows.insert(i, end - i, Row{});
                for (qsizetype k = i; k < end; ++k) {
                    rows[k] = ops.make(next[k]);
                    rows[k].revision = 0;
                    inserted[size_t(k)] = true;
                }
                model.endInsertRows();
                i = end;
                continue;
            }
            if (++moves > maximumMoves)
                return resetFrom(model, rows, next, ops);
            qsizetype from = i + 1;
            while (rows.at(from).id != ops.id(next[i]))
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
            if (i < rows.size() && !inserted[size_t(i)] && !ops.same(rows.at(i), next[i])) {
                Row row = ops.make(next[i]);
                row.revision = rows.at(i).revision + 1;
                rows[i] = std::move(row);
                changed = true;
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
        replaceAll(model, rows, next);
    }

private:
    // Swaps `next` in as the rows with one reset; `next` then holds the rows that were shown.
    template <typename Model, typename Row> static void replaceAll(Model &model, QList<Row> &rows, QList<Row> &next)
    {
        QHash<QString, int> revisions;
        for (const Row &row : std::as_const(rows))
            revisions.insert(row.id, row.revision);
        model.beginResetModel();
        std::swap(rows, next);
        for (Row &row : rows)
            row.revision = revisions.value(row.id, -1) + 1;
        model.endResetModel();
    }

    template <typename Model, typename Row, typename Sources, typename Ops>
    static void resetFrom(Model &model, QList<Row> &rows, Sources &next, const Ops &ops)
    {
        QList<Row> made;
        made.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            made.append(ops.make(next[i]));
        replaceAll(model, rows, made);
    }
};

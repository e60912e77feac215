#include "runs/detail/line_diff.h"

#include <QHash>

#include <algorithm>
#include <vector>

bool lineChangePrecedes(const OrderedChange &a, const OrderedChange &b)
{
    if (a.offset != b.offset)
        return a.offset < b.offset;
    return a.order < b.order;
}

namespace LineDiff {

namespace {

// Each distinct line as a small integer, so the difference compares numbers.
std::pair<QList<int>, QList<int>> internLines(const QStringList &oldLines, const QStringList &newLines)
{
    QHash<QString, int> ids;
    ids.reserve(oldLines.size() + newLines.size());
    const auto idsOf = [&ids](const QStringList &lines) {
        QList<int> result;
        result.reserve(lines.size());
        for (const QString &line : lines) {
            auto known = ids.constFind(line);
            if (known == ids.cend())
                known = ids.insert(line, int(ids.size()));
            result.append(*known);
        }
        return result;
    };
    QList<int> oldIDs = idsOf(oldLines);
    QList<int> newIDs = idsOf(newLines);
    return { std::move(oldIDs), std::move(newIDs) };
}

// Myers' shortest edit script in linear space: the middle snake of a range splits it in two until
// a range is only removals or only insertions. Removed old offsets and inserted new offsets come
// out ascending.
class ShortestEditScript
{
public:
    ShortestEditScript(const QList<int> &oldIDs, const QList<int> &newIDs)
        : m_old(oldIDs)
        , m_new(newIDs)
    {
        diff(0, oldIDs.size(), 0, newIDs.size());
    }

    QList<qsizetype> removals;
    QList<qsizetype> insertions;

private:
    using Point = std::pair<qsizetype, qsizetype>;

    void diff(qsizetype oldLow, qsizetype oldHigh, qsizetype newLow, qsizetype newHigh)
    {
        while (oldLow < oldHigh && newLow < newHigh && m_old[oldLow] == m_new[newLow]) {
            ++oldLow;
            ++newLow;
        }
        while (oldLow < oldHigh && newLow < newHigh && m_old[oldHigh - 1] == m_new[newHigh - 1]) {
            --oldHigh;
            --newHigh;
        }
        std::optional<Point> split;
        if (oldLow < oldHigh && newLow < newHigh)
            split = middleSnake(oldLow, oldHigh, newLow, newHigh);
        if (!split) {
            for (qsizetype i = oldLow; i < oldHigh; ++i)
                removals.append(i);
            for (qsizetype j = newLow; j < newHigh; ++j)
                insertions.append(j);
            return;
        }
        diff(oldLow, split->first, newLow, split->second);
        diff(split->first, oldHigh, split->second, newHigh);
    }

    // A point on a shortest path through the range, where the forward and the backward search
    // meet; none when the two ranges have nothing in common.
    std::optional<Point> middleSnake(qsizetype oldLow, qsizetype oldHigh, qsizetype newLow, qsizetype newHigh)
    {
        const qsizetype n = oldHigh - oldLow;
        const qsizetype m = newHigh - newLow;
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype offset = maxD;
        const qsizetype length = 2 * maxD + 2;
        m_forward.assign(length, -1);
        m_backward.assign(length, -1);
        m_forward[offset + 1] = 0;
        m_backward[offset + 1] = 0;
        const qsizetype delta = n - m;
        const bool odd = delta % 2 != 0;
        // Diagonals that ran off the edges of the range are not searched again.
        qsizetype forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
        for (qsizetype d = 0; d < maxD; ++d) {
            for (qsizetype k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const qsizetype index = offset + k;
                qsizetype x = (k == -d || (k != d && m_forward[index - 1] < m_forward[index + 1]))
                    ? m_forward[index + 1]
                    : m_forward[index - 1] + 1;
                qsizetype y = x - k;
                while (x < n && y < m && m_old[oldLow + x] == m_new[newLow + y]) {
                    ++x;
                    ++y;
                }
                m_forward[index] = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (odd) {
                    const qsizetype other = offset + delta - k;
                    if (other >= 0 && other < length && m_backward[other] != -1 && x >= n - m_backward[other])
                        return splitAt(oldLow, newLow, x, y, n, m);
                }
            }
            for (qsizetype k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
                const qsizetype index = offset + k;
                qsizetype x = (k == -d || (k != d && m_backward[index - 1] < m_backward[index + 1]))
                    ? m_backward[index + 1]
                    : m_backward[index - 1] + 1;
                qsizetype y = x - k;
                while (x < n && y < m && m_old[oldHigh - x - 1] == m_new[newHigh - y - 1]) {
                    ++x;
                    ++y;
                }
                m_backward[index] = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!odd) {
                    const qsizetype other = offset + delta - k;
                    if (other >= 0 && other < length && m_forward[other] != -1) {
                        const qsizetype forwardX = m_forward[other];
                        const qsizetype forwardY = offset + forwardX - other;
                        if (forwardX >= n - x)
                            return splitAt(oldLow, newLow, forwardX, forwardY, n, m);
                    }
                }
            }
        }
        return std::nullopt;
    }

    // A corner would hand the same range back to diff() and never end; the search cannot meet
    // there once common ends are trimmed, but the guard keeps that a local fact.
    static std::optional<Point> splitAt(
        qsizetype oldLow, qsizetype newLow, qsizetype x, qsizetype y, qsizetype n, qsizetype m)
    {
        if ((x == 0 && y == 0) || (x == n && y == m))
            return std::nullopt;
        return Point(oldLow + x, newLow + y);
    }

    const QList<int> &m_old;
    const QList<int> &m_new;
    std::vector<qsizetype> m_forward;
    std::vector<qsizetype> m_backward;
};

InlineDiffRow deletionRow(qsizetype oldIndex, QString text)
{
    return { GitDiffLine::Kind::deletion(), oldIndex + 1, std::nullopt, std::move(text) };
}

InlineDiffRow additionRow(qsizetype newIndex, QString text)
{
    return { GitDiffLine::Kind::addition(), std::nullopt, newIndex + 1, std::move(text) };
}

bool isChange(const InlineDiffRow &row)
{
    const auto type = row.kind.type();
    return type == GitDiffLine::KindType::Addition || type == GitDiffLine::KindType::Deletion;
}

} // namespace

QList<InlineDiffRow> lineDiffRows(const QStringList &oldLines, const QStringList &newLines)
{
    const auto [oldIDs, newIDs] = internLines(oldLines, newLines);
    const ShortestEditScript script(oldIDs, newIDs);

    // Removals are listed before insertions, as the changes of a collection difference are.
    QList<OrderedChange> removals;
    QList<OrderedChange> insertions;
    qsizetype order = 0;
    for (const qsizetype offset : script.removals)
        removals.append({ offset, order++, oldLines[offset] });
    for (const qsizetype offset : script.insertions)
        insertions.append({ offset, order++, newLines[offset] });
    std::stable_sort(removals.begin(), removals.end(), lineChangePrecedes);
    std::stable_sort(insertions.begin(), insertions.end(), lineChangePrecedes);

    QList<InlineDiffRow> rows;
    rows.reserve(std::max(oldLines.size(), newLines.size()) + std::min(removals.size(), insertions.size()));
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype removal = 0;
    qsizetype insertion = 0;
    while (i < oldLines.size() || j < newLines.size()) {
        bool removed = false;
        while (removal < removals.size() && removals[removal].offset == i) {
            rows.append(deletionRow(i++, removals[removal++].text));
            removed = true;
        }
        if (insertion < insertions.size() && insertions[insertion].offset == j) {
            while (insertion < insertions.size() && insertions[insertion].offset == j)
                rows.append(additionRow(j++, insertions[insertion++].text));
            continue;
        }
        if (removed)
            continue;
        if (i < oldLines.size() && j < newLines.size()) {
            if (oldLines[i] == newLines[j]) {
                rows.append({ GitDiffLine::Kind::context(), i + 1, j + 1, oldLines[i] });
            } else {
                rows.append(deletionRow(i, oldLines[i]));
                rows.append(additionRow(j, newLines[j]));
            }
            ++i;
            ++j;
        } else if (i < oldLines.size()) {
            rows.append(deletionRow(i, oldLines[i]));
            ++i;
        } else {
            rows.append(additionRow(j, newLines[j]));
            ++j;
        }
    }
    return rows;
}

QList<InlineDiffRow> foldUnchangedRows(const QList<InlineDiffRow> &rows, qsizetype context)
{
    // A forward sweep shows the rows up to `context` after each change, a backward sweep those up
    // to `context` before it.
    const qsizetype count = rows.size();
    std::vector<bool> shown(count, false);
    bool anyChange = false;
    qsizetype reach = -1;
    for (qsizetype index = 0; index < count; ++index) {
        if (isChange(rows[index])) {
            anyChange = true;
            reach = index + context;
        }
        shown[index] = index <= reach;
    }
    if (!anyChange)
        return {};
    reach = count;
    for (qsizetype index = count - 1; index >= 0; --index) {
        if (isChange(rows[index]))
            reach = index - context;
        shown[index] = shown[index] || index >= reach;
    }

    QList<InlineDiffRow> folded;
    qsizetype hidden = 0;
    const auto flushHidden = [&folded, &hidden] {
        if (hidden > 0)
            folded.append({ GitDiffLine::Kind::omittedContext(hidden), std::nullopt, std::nullopt, QString() });
        hidden = 0;
    };
    for (qsizetype index = 0; index < count; ++index) {
        if (!shown[index]) {
            ++hidden;
            continue;
        }
        flushHidden();
        folded.append(rows[index]);
    }
    flushHidden();
    return folded;
}

} // namespace LineDiff

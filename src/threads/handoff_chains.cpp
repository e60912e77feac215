#include "threads/handoff_chains.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace HandoffChains {

QHash<QString, QString> linearizeHandoffChains(
    const QHash<QString, QString> &links, const QHash<QString, QDateTime> &lastActivity)
{
    QHash<QString, QStringList> successors;
    for (const auto &[successor, predecessor] : links.asKeyValueRange())
        successors[predecessor].append(successor);

    // A thread without a date counts as the distant past.
    const auto precedes = [&](const QString &a, const QString &b) {
        const auto dateA = lastActivity.constFind(a);
        const auto dateB = lastActivity.constFind(b);
        const bool hasA = dateA != lastActivity.constEnd();
        const bool hasB = dateB != lastActivity.constEnd();
        if (hasA != hasB)
            return !hasA;
        if (hasA && *dateA != *dateB)
            return *dateA < *dateB;
        return a < b;
    };

    QHash<QString, QString> result = links;
    QSet<QString> finishedRoots;
    for (const auto &[predecessor, children] : successors.asKeyValueRange()) {
        if (children.size() < 2)
            continue;
        QString root = predecessor;
        QSet<QString> visited;
        while (links.contains(root) && !visited.contains(root)) {
            visited.insert(root);
            root = links.value(root);
        }
        if (links.contains(root) || finishedRoots.contains(root))
            continue; // a cycle, or a tree already handled from another fork
        finishedRoots.insert(root);

        QStringList pending{ root };
        QStringList order;
        while (!pending.isEmpty()) {
            const auto next = std::ranges::min_element(pending, precedes);
            const QString id = *next;
            pending.erase(next);
            order.append(id);
            pending.append(successors.value(id));
        }
        if (std::any_of(
                order.cbegin() + 1, order.cend(), [&](const QString &id) { return !lastActivity.contains(id); }))
            continue;
        for (qsizetype i = 1; i < order.size(); ++i)
            result.insert(order.at(i), order.at(i - 1));
    }
    return result;
}

} // namespace HandoffChains

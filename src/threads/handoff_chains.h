#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// Provider hand-offs link a thread to the thread it continues (successor -> predecessor). When one
// thread was continued more than once, its tree forks; the sidebar shows a hand-off tree as one
// chain instead.
namespace HandoffChains {

// The links with every forked tree turned into one chain from its root: the tree's threads ordered
// by last activity (earliest first, then by id; a thread only after its predecessor), each linked
// to the one before it. Trees without a fork, cycles, and trees with a member (other than the
// root) of unknown last activity keep their links.
QHash<QString, QString> linearizeHandoffChains(
    const QHash<QString, QString> &links, const QHash<QString, QDateTime> &lastActivity);

} // namespace HandoffChains

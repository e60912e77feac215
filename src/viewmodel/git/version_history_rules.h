#pragma once

#include "model/git_records.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the version history sheet.
namespace VersionHistoryRules {

// The selection after the commit list changed: kept while the list still holds it, else the newest
// commit, else none.
std::optional<QString> selectionAfterChange(const std::optional<QString> &selected, const QList<GitCommit> &commits);
// "<author> • <date>".
QString authorLine(const GitCommit &commit);

} // namespace VersionHistoryRules

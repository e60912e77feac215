#include "viewmodel/git/version_history_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VersionHistoryRules {

std::optional<QString> selectionAfterChange(const std::optional<QString> &selected, const QList<GitCommit> &commits)
{
    if (selected && std::any_of(commits.cbegin(), commits.cend(), [&](const GitCommit &commit) {
            return commit.hash == *selected;
        }))
        return selected;
    if (commits.isEmpty())
        return std::nullopt;
    return commits.first().hash;
}

QString authorLine(const GitCommit &commit)
{
    return commit.author + u" \u2022 "_s + commit.dateText;
}

} // namespace VersionHistoryRules

#include "runs/collection_rules.h"

namespace CollectionRules {

namespace {

QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QHash<QString, QList<GitDiffLine>> inlineDiffEntriesNamed(
    const QHash<QString, QList<GitDiffLine>> &inlineDiffLinesByPath, const QString &lowercasedName)
{
    QHash<QString, QList<GitDiffLine>> kept;
    for (auto it = inlineDiffLinesByPath.cbegin(); it != inlineDiffLinesByPath.cend(); ++it) {
        if (lastPathComponent(it.key()).toLower() == lowercasedName)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace CollectionRules

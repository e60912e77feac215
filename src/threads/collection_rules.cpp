#include "threads/collection_rules.h"

#include "model/path_text.h"

namespace CollectionRules {

QHash<QString, QList<GitDiffLine>> inlineDiffEntriesNamed(
    const QHash<QString, QList<GitDiffLine>> &inlineDiffLinesByPath, const QString &lowercasedName)
{
    QHash<QString, QList<GitDiffLine>> kept;
    for (auto it = inlineDiffLinesByPath.cbegin(); it != inlineDiffLinesByPath.cend(); ++it) {
        if (PathText::lastPathComponent(it.key()).toLower() == lowercasedName)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace CollectionRules

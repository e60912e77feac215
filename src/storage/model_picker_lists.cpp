#include "storage/model_picker_lists.h"

using namespace Qt::StringLiterals;

namespace ModelPickerLists {

QStringList parseIDList(const QString &stored)
{
    return stored.split(u',', Qt::SkipEmptyParts);
}

QString updatedRecents(const QString &modelID, const QString &recents)
{
    QStringList list = parseIDList(recents);
    list.removeAll(modelID);
    list.prepend(modelID);
    if (list.size() > recentsLimit)
        list.resize(recentsLimit);
    return list.join(u',');
}

QString toggledFavorites(const QString &modelID, const QString &favorites)
{
    QStringList list = parseIDList(favorites);
    if (const qsizetype at = list.indexOf(modelID); at >= 0)
        list.removeAt(at);
    else
        list.append(modelID);
    return list.join(u',');
}

QStringList shortlistIDs(const QString &favorites, const QString &recents)
{
    QStringList ids = parseIDList(favorites);
    const qsizetype favoriteCount = ids.size();
    for (const QString &recent : parseIDList(recents)) {
        if (!ids.first(favoriteCount).contains(recent))
            ids.append(recent);
    }
    return ids;
}

} // namespace ModelPickerLists

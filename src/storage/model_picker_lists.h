#pragma once

#include <QString>
#include <QStringList>

// The model picker's favourites and recents: two settings, each one string of model ids joined with
// ",". Favourites are kept oldest star first; recents newest first, at most six. The list arithmetic
// is pure; the values are read and written through Preferences (modelPickerFavorites, modelPickerRecents).
namespace ModelPickerLists {

inline constexpr qsizetype recentsLimit = 6;

// The ids of a stored value: split at every ",", empty pieces dropped, nothing trimmed, duplicates
// and order kept. An id containing "," therefore comes back as several pieces.
QStringList parseIDList(const QString &stored);

// The recents value after sending with `modelID`: every copy of it removed, then put in front,
// then cut to the first six.
QString updatedRecents(const QString &modelID, const QString &recents);

// The favourites value after the star of `modelID` was toggled: its first copy removed when it is
// there (later copies stay), else it is appended.
QString toggledFavorites(const QString &modelID, const QString &favorites);

// The Favorites source: every favourite in stored order, then each recent that is not a
// favourite, in stored order (a repeated recent shows as often as it is stored).
QStringList shortlistIDs(const QString &favorites, const QString &recents);

} // namespace ModelPickerLists

#pragma once

#include <QDateTime>
#include <QString>

// Model values as short texts for the views: ages of chats and their titles. Pure functions,
// callable from any thread; every input has a result.
namespace DisplayText {
// The age of `date` at `now` in a few characters: "now" under a minute, then whole minutes
// ("5m"), hours ("3h"), days ("2d"), weeks below 35 days ("4w"), months of 30 days up to 360 days
// ("11mo") and years of 365 days, never fewer than one ("1y"). A date after `now` is "now".
QString compactRelativeAge(const QDateTime &date, const QDateTime &now);

// The title trimmed, with its first letter (the first character whose first code point is a
// letter or mark) in its full upper-case form; the rest is left as it is. A title that is blank
// comes back exactly as given.
QString capitalizingFirstLetter(const QString &text);

} // namespace DisplayText

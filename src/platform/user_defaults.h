#pragma once

#include "model/logging_category.h"

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Settings that could be read only in part, under [CorvaneSettings].
CORVANE_DECLARE_LOGGING_CATEGORY(lcCorvaneSettings)

// Announces every change this process makes to the settings below, so that every window that shows
// a setting follows a change made in another one at once. Signals arrive on the GUI thread, after
// the value was stored, whichever thread wrote it. Changes made by other processes are not seen.
class UserDefaultsNotifier : public QObject
{
    Q_OBJECT
public:
    static UserDefaultsNotifier &instance();

Q_SIGNALS:
    void changed(const QString &key);

private:
    UserDefaultsNotifier() = default;
};

// The application's persistent settings: QSettings of the fixed names below (never Qt's application
// or organisation names, which helper modes do not set), with the dotted keys as they are.
namespace UserDefaults {

inline constexpr QLatin1StringView organization{ "qel" };
inline constexpr QLatin1StringView application{ "Corvane" };

// The stored value of a dotted key ("tarnwick.notifications.enabled"); absent when the key was never
// set. Any thread: each call opens the settings afresh.
std::optional<QVariant> value(const QString &key);

// A stored boolean; `fallback` when the key is absent or holds no boolean.
bool boolValue(const QString &key, bool fallback);

void setValue(const QString &key, const QVariant &value);
void remove(const QString &key);

// A map of texts to texts (a stored dictionary), read entry by entry: an entry whose value is not
// a text is left out. Empty when the key is missing or holds no dictionary.
QHash<QString, QString> textMap(const QString &key);
// A list of texts (a stored array), read entry by entry: an element that is not a text is left
// out. Empty when the key is missing or holds no array.
QStringList textList(const QString &key);

// Store such a map or list. When the stored value could not be read in whole, it is kept aside
// first (keepAside), since the entries that did not read are not written back.
void setTextMap(const QString &key, const QHash<QString, QString> &map);
void setTextList(const QString &key, const QStringList &list);

// Copies the stored value of a key that could not be read (in whole or in part) to
// "<key>.corrupt-<UTC time>", so that the next write of the key loses nothing. Returns the key it
// went to; absent when the key holds nothing.
std::optional<QString> keepAside(const QString &key);

// Copies every setting of another application name of the organisation (an earlier name of this
// one) that these settings do not hold: a value stored here wins. The other settings stay as they
// were.
void copyMissingFrom(QLatin1StringView otherApplication);

// Narrows the settings folder and file to the user (0700, 0600), as every write does, for a file
// an earlier version made with wider rights; a file that is not a settings file is kept aside.
void makePrivate();

} // namespace UserDefaults

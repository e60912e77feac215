#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcCorvaneSettings, "CorvaneSettings", "CORVANE_SETTINGS_DEBUG")

UserDefaultsNotifier &UserDefaultsNotifier::instance()
{
    static UserDefaultsNotifier *notifier = [] {
        auto *created = new UserDefaultsNotifier;
        if (QCoreApplication *application = QCoreApplication::instance())
            created->moveToThread(application->thread());
        return created;
    }();
    return *notifier;
}

namespace UserDefaults {

namespace {

void announce(const QString &key)
{
    UserDefaultsNotifier &notifier = UserDefaultsNotifier::instance();
    if (QThread::currentThread() == notifier.thread()) {
        Q_EMIT notifier.changed(key);
        return;
    }
    QMetaObject::invokeMethod(
        &notifier, [&notifier, key] { Q_EMIT notifier.changed(key); }, Qt::QueuedConnection);
}

// A settings file that cannot be parsed is read in part, and the first write would replace it with
// only what was read: it is copied to "<file>.corrupt-<UTC time>" first.
void keepUnparsableFileAside(const QSettings &settings)
{
    if (settings.status() != QSettings::FormatError)
        return;
    const QString file = settings.fileName();
    const QString base = file + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    if (QFile::copy(file, aside)) {
        QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qCWarning(lcCorvaneSettings).noquote() << "the settings file" << file << "cannot be parsed; it is kept as"
                                               << aside << "before it is written again";
    } else {
        qCWarning(lcCorvaneSettings).noquote() << "the settings file" << file << "cannot be parsed nor kept aside";
    }
}

} // namespace

std::optional<QVariant> value(const QString &key)
{
    const QSettings settings(organization, application);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

bool boolValue(const QString &key, bool fallback)
{
    const std::optional<QVariant> stored = value(key);
    if (!stored)
        return fallback;
    // The INI backend gives booleans back as the strings "true" and "false".
    if (stored->typeId() == QMetaType::QString) {
        const QString text = stored->toString().trimmed().toLower();
        if (text == "true"_L1 || text == "1"_L1)
            return true;
        if (text == "false"_L1 || text == "0"_L1)
            return false;
        return fallback;
    }
    if (stored->canConvert<bool>())
        return stored->toBool();
    return fallback;
}

void setValue(const QString &key, const QVariant &value)
{
    {
        QSettings settings(organization, application);
        // Writing locks and syncs the file to disk: a value that is already stored is left as it is.
        if (settings.contains(key) && settings.value(key) == value)
            return;
        keepUnparsableFileAside(settings);
        settings.setValue(key, value);
    }
    announce(key);
}

namespace {

template <typename T> struct PartRead {
    T value;
    bool readInFull = true;
};

// QSettings keeps a dictionary as a QVariantMap (or a QVariantHash written by other code).
PartRead<QHash<QString, QString>> readTextMap(const QString &key)
{
    const std::optional<QVariant> stored = value(key);
    if (!stored)
        return {};
    QVariantMap map;
    if (stored->typeId() == QMetaType::QVariantMap)
        map = stored->toMap();
    else if (stored->typeId() == QMetaType::QVariantHash)
        for (const auto &[name, entry] : stored->toHash().asKeyValueRange())
            map.insert(name, entry);
    else
        return { {}, false };
    PartRead<QHash<QString, QString>> read;
    for (const auto &[name, entry] : map.asKeyValueRange()) {
        if (entry.typeId() == QMetaType::QString)
            read.value.insert(name, entry.toString());
        else
            read.readInFull = false;
    }
    return read;
}

// The INI backend gives a list of one text back as that text, and a list of several as a
// QStringList.
PartRead<QStringList> readTextList(const QString &key)
{
    const std::optional<QVariant> stored = value(key);
    if (!stored || !stored->isValid())
        return {};
    switch (stored->typeId()) {
    case QMetaType::QString:
        return { { stored->toString() }, true };
    case QMetaType::QStringList:
        return { stored->toStringList(), true };
    case QMetaType::QVariantList: {
        PartRead<QStringList> read;
        for (const QVariant &element : stored->toList()) {
            if (element.typeId() == QMetaType::QString)
                read.value.append(element.toString());
            else
                read.readInFull = false;
        }
        return read;
    }
    default:
        return { {}, false };
    }
}

void keepAsideBeforeOverwrite(const QString &key, bool readInFull)
{
    if (readInFull)
        return;
    const auto aside = keepAside(key);
    qCWarning(lcCorvaneSettings).noquote()
        << "the setting" << key << "was read in part; its stored value is kept as" << aside.value_or(u"(nothing)"_s);
}

} // namespace

QHash<QString, QString> textMap(const QString &key)
{
    return readTextMap(key).value;
}

QStringList textList(const QString &key)
{
    return readTextList(key).value;
}

void setTextMap(const QString &key, const QHash<QString, QString> &map)
{
    keepAsideBeforeOverwrite(key, readTextMap(key).readInFull);
    QVariantMap stored;
    for (const auto &[name, text] : map.asKeyValueRange())
        stored.insert(name, text);
    setValue(key, stored);
}

void setTextList(const QString &key, const QStringList &list)
{
    keepAsideBeforeOverwrite(key, readTextList(key).readInFull);
    setValue(key, QVariantList(list.begin(), list.end()));
}

std::optional<QString> keepAside(const QString &key)
{
    QSettings settings(organization, application);
    if (!settings.contains(key))
        return std::nullopt;
    keepUnparsableFileAside(settings);
    const QString base = key + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = base;
    for (int n = 2; settings.contains(aside); ++n)
        aside = base + u'-' + QString::number(n);
    settings.setValue(aside, settings.value(key));
    return aside;
}

void remove(const QString &key)
{
    {
        QSettings settings(organization, application);
        keepUnparsableFileAside(settings);
        settings.remove(key);
    }
    announce(key);
}

} // namespace UserDefaults

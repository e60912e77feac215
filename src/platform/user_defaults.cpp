#include "platform/user_defaults.h"

#include "platform/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <utility>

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

// Whether the bytes read as a settings file at all: text without NUL bytes, valid UTF-8, every
// line blank, a comment, a [section], a key=value, or the continuation of a value. QSettings parses
// almost anything without a word (binary garbage gives no settings and no error) and would then
// replace it with what it could read.
bool readsAsSettings(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    bool continued = false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        const bool continuation = std::exchange(continued, trimmed.endsWith(u'\\'));
        if (continuation || trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')
            || trimmed.contains(u'=') || (trimmed.startsWith(u'[') && trimmed.endsWith(u']')))
            continue;
        return false;
    }
    return true;
}

bool isUnreadable(const QSettings &settings)
{
    if (settings.status() == QSettings::FormatError)
        return true;
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) && !readsAsSettings(file.readAll());
}

// A settings file that cannot be parsed is read in part (or not at all), and the first write would
// replace it with only what was read: it is copied to "<file>.corrupt-<UTC time>" first.
void keepUnparsableFileAside(const QSettings &settings)
{
    if (!isUnreadable(settings))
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

// The settings hold the user's folders, accounts and choices: their folder and file are the user's
// alone (0700 and 0600), whatever the umask. The folder is made private before the file is written
// into it; QSettings keeps the rights of the file it replaces, so the file is narrowed once written.
class PrivateSettings
{
public:
    PrivateSettings()
    {
        PrivateFiles::makeFolder(QFileInfo(m_settings.fileName()).absolutePath());
        keepUnparsableFileAside(m_settings);
    }
    ~PrivateSettings()
    {
        m_settings.sync();
        const QString file = m_settings.fileName();
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (const QFileInfo info(file); info.exists() && (info.permissions() & others))
            QFile::setPermissions(file, PrivateFiles::filePermissions);
    }
    QSettings &operator*() { return m_settings; }
    QSettings *operator->() { return &m_settings; }

private:
    QSettings m_settings{ organization, application };
};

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
        // Writing locks and syncs the file to disk: a value that is already stored is left as it is.
        if (const QSettings settings(organization, application); settings.contains(key) && settings.value(key) == value)
            return;
        PrivateSettings settings;
        settings->setValue(key, value);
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
    PrivateSettings settings;
    if (!settings->contains(key))
        return std::nullopt;
    const QString base = key + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = base;
    for (int n = 2; settings->contains(aside); ++n)
        aside = base + u'-' + QString::number(n);
    settings->setValue(aside, settings->value(key));
    return aside;
}

void makePrivate()
{
    const PrivateSettings settings;
}

void remove(const QString &key)
{
    {
        PrivateSettings settings;
        settings->remove(key);
    }
    announce(key);
}

} // namespace UserDefaults

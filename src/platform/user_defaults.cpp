#include "platform/user_defaults.h"

#include "platform/detail/application_thread.h"
#include "platform/private_files.h"
#include "platform/store_file.h"
#include "platform/store_file_status.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>
#include <utility>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcCorvaneSettings, "CorvaneSettings", "CORVANE_SETTINGS_DEBUG")

UserDefaultsNotifier &UserDefaultsNotifier::instance()
{
    static UserDefaultsNotifier *notifier = onApplicationThread(new UserDefaultsNotifier);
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

// Whether text is what a settings file of ours holds: no control characters (tabs aside) and no
// bytes that were not UTF-8.
bool isCleanText(QStringView text)
{
    return std::ranges::none_of(text, [](QChar c) {
        return c == QChar::ReplacementCharacter || (c.category() == QChar::Other_Control && c != u'\t');
    });
}

// NaN and the infinities: no setting of ours holds one, and a reader that takes the value as a
// number (the sound's volume) would take it as is.
bool isNonFiniteNumber(QStringView value)
{
    static const QStringList words{ u"nan"_s, u"inf"_s, u"infinity"_s };
    QStringView word = value.trimmed();
    if (word.startsWith(u'+') || word.startsWith(u'-'))
        word = word.sliced(1);
    return std::ranges::any_of(
        words, [&](const QString &known) { return word.compare(known, Qt::CaseInsensitive) == 0; });
}

// What is sound in a settings file that could not be read in whole: the entries, in their sections,
// whose section, key and value are clean text and whose value is not NaN or an infinity. The rest
// (lines of another format, sections and entries of bytes that are no text) is left out.
QByteArray soundEntries(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    bool continued = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (continued)
            lines.last() += u'\n' + line.toString();
        else
            lines.append(line.toString());
        continued = line.trimmed().endsWith(u'\\');
    }
    QString sound;
    bool inSoundSection = true;
    for (const QString &line : std::as_const(lines)) {
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inSoundSection = trimmed.size() > 2 && isCleanText(trimmed);
            if (inSoundSection)
                sound += trimmed.toString() + u'\n';
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!inSoundSection || equals <= 0 || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (isCleanText(line) && !trimmed.first(equals).trimmed().isEmpty()
            && !isNonFiniteNumber(trimmed.sliced(equals + 1)))
            sound += line + u'\n';
    }
    return sound.toUtf8();
}

// A settings file that cannot be parsed is read in part (or not at all), and the first write would
// replace it with what was read, junk included: it is copied to "<file>.corrupt-<UTC time>" first,
// and only its sound entries are kept in its place. True when the file was replaced.
bool setUnparsableFileAside(const QSettings &settings)
{
    if (!isUnreadable(settings))
        return false;
    const QString file = settings.fileName();
    const QString base = file + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    if (!QFile::copy(file, aside)) {
        qCWarning(lcCorvaneSettings).noquote() << "the settings file" << file << "cannot be parsed nor kept aside";
        return false;
    }
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile damaged(file);
    if (!damaged.open(QIODevice::ReadOnly) || !StoreFile::write(file, soundEntries(damaged.readAll()))) {
        qCWarning(lcCorvaneSettings).noquote()
            << "the settings file" << file << "cannot be parsed; it is kept as" << aside << "but cannot be cleaned";
        return false;
    }
    qCWarning(lcCorvaneSettings).noquote() << "the settings file" << file << "cannot be parsed; it is kept as" << aside
                                           << "and only its sound entries stay";
    return true;
}

// One change the settings file is to take: a value, or a removal.
struct SettingsChange {
    QString key;
    std::optional<QVariant> value;
};

// Writes the changes into the settings file. QSettings merges them into the file's current content
// in a scratch copy outside the settings folder, the copy is read back whole, and only then does
// StoreFile replace the settings file with it: every write checked, synced, renamed over the old
// file. QSettings' own save checks neither every write nor the sync, so a disk that takes only part
// of the file would leave it short or empty. A failure leaves the file as it was and says why.
std::expected<void, QString> writeSettingsFile(const QString &file, const QList<SettingsChange> &changes)
{
    if (QFileInfo(file).isDir())
        return std::unexpected(QString::fromLocal8Bit(::strerror(EISDIR)));
    // The lock QSettings takes for its own saves, so that no save of another process slips between
    // this read and write. A lock that cannot be made (a full disk) does not stop the write, which
    // then fails with the system's reason or succeeds whole.
    QLockFile lock(file + u".lock"_s);
    lock.tryLock(5000);
    QByteArray current;
    if (QFile original(file); original.exists()) {
        if (!original.open(QIODevice::ReadOnly))
            return std::unexpected(original.errorString());
        current = original.readAll();
    }
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::unexpected(scratch.errorString());
    const QString merged = scratch.filePath(u"Corvane.conf"_s);
    if (auto copied = StoreFile::write(merged, current, StoreFile::Reporting::Caller); !copied)
        return std::unexpected(copied.error().reason);
    QStringList keys;
    {
        QSettings settings(merged, QSettings::IniFormat);
        for (const SettingsChange &change : changes) {
            if (change.value)
                settings.setValue(change.key, *change.value);
            else
                settings.remove(change.key);
        }
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::unexpected(u"the settings could not be merged"_s);
        keys = settings.allKeys();
    }
    QFile mergedFile(merged);
    if (!mergedFile.open(QIODevice::ReadOnly))
        return std::unexpected(mergedFile.errorString());
    const QByteArray bytes = mergedFile.readAll();
    // Every line QSettings writes ends with a newline, and a file read afresh gives back every key:
    // a copy cut short does neither.
    const QSettings reread(merged, QSettings::IniFormat);
    QStringList readKeys = reread.allKeys();
    readKeys.sort();
    keys.sort();
    if ((!bytes.isEmpty() && !bytes.endsWith('\n')) || readKeys != keys || reread.status() != QSettings::NoError)
        return std::unexpected(u"the merged settings did not read back whole"_s);
    if (auto written = StoreFile::write(file, bytes, StoreFile::Reporting::Caller); !written)
        return std::unexpected(written.error().reason);
    return {};
}

// The settings hold the user's folders, accounts and choices: their folder and file are the user's
// alone (0700 and 0600), whatever the umask. Reads go to the file as it is; the changes are written
// at once when the object goes (writeSettingsFile). A write that does not reach the disk is told of
// once for each key (StoreFileStatus), until one does again: the first failure may be a write the
// user did not make (at start), the next one is a choice of theirs that will be lost.
class PrivateSettings
{
public:
    PrivateSettings()
        : m_settings(std::in_place, organization, application)
    {
        PrivateFiles::makeFolder(QFileInfo(m_settings->fileName()).absolutePath());
        // Read again from what replaced the file.
        if (setUnparsableFileAside(*m_settings)) {
            m_settings.reset();
            m_settings.emplace(organization, application);
        }
    }
    ~PrivateSettings()
    {
        const QString file = m_settings->fileName();
        m_settings.reset();
        if (!m_changes.isEmpty()) {
            if (const auto written = writeSettingsFile(file, m_changes)) {
                StoreFileStatus::instance().noteSaved(file);
            } else {
                const StoreFileFailure failure{ file, written.error() };
                StoreFileStatus::instance().noteFailed(
                    failure, u"Your settings could not be saved (%1)."_s.arg(failure.reason), m_changes.last().key);
            }
        }
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (const QFileInfo info(file); info.isFile() && (info.permissions() & others))
            QFile::setPermissions(file, PrivateFiles::filePermissions);
    }
    const QSettings &operator*() const { return *m_settings; }
    const QSettings *operator->() const { return &*m_settings; }
    void setValue(const QString &key, const QVariant &value) { m_changes.append({ key, value }); }
    void remove(const QString &key) { m_changes.append({ key, std::nullopt }); }

private:
    std::optional<QSettings> m_settings; // never written: the changes go through writeSettingsFile
    QList<SettingsChange> m_changes;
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

namespace {

// Whether the settings hold the value already, as the file gives it back: a list of texts as a
// list of texts, as the one text alone, or as no value when it is empty.
bool holds(const QSettings &settings, const QString &key, const QVariant &value)
{
    if (!settings.contains(key))
        return false;
    const QVariant stored = settings.value(key);
    if (stored == value)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList elements = value.toList();
    if (elements.isEmpty())
        return !stored.isValid();
    if (!std::ranges::all_of(elements, [](const QVariant &e) { return e.typeId() == QMetaType::QString; }))
        return false;
    if (stored.typeId() == QMetaType::QString)
        return value.toStringList() == QStringList{ stored.toString() };
    return stored.typeId() == QMetaType::QStringList && value.toStringList() == stored.toStringList();
}

} // namespace

void setValue(const QString &key, const QVariant &value)
{
    {
        // Writing replaces and syncs the file: a value that is already stored is left as it is.
        if (holds(QSettings(organization, application), key, value))
            return;
        PrivateSettings settings;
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

void copyMissingFrom(QLatin1StringView otherApplication)
{
    const QSettings other(organization, otherApplication);
    const QStringList keys = other.allKeys();
    for (const QString &key : keys) {
        if (!value(key))
            setValue(key, other.value(key));
    }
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
    settings.setValue(aside, settings->value(key));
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
        settings.remove(key);
    }
    announce(key);
}

} // namespace UserDefaults

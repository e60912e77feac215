#include "ui/timeline/application_icons.h"

#include "model/shared_cache.h"
#include "platform/regular_file.h"
#include "runs/file_reads.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ApplicationIcons {

namespace {

constexpr qint64 desktopEntryByteLimit = 256 * 1024;
constexpr qint64 iconByteLimit = 4 * 1024 * 1024;

SharedCache<QString, QImage> &iconCache()
{
    static SharedCache<QString, QImage> cache(cacheLimit, cacheLimit * iconPixels * iconPixels * 4);
    return cache;
}

QStringList applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<DesktopEntry> readDesktopEntry(const QString &path, const QString &id)
{
    const FileReads::BoundedTextRead read = FileReads::readBoundedTextFile(path, desktopEntryByteLimit);
    if (read.outcome != FileReads::BoundedTextRead::Outcome::Text)
        return std::nullopt;
    return parseDesktopEntry(id, read.text);
}

std::optional<DesktopEntry> entryByID(const QString &id)
{
    if (id.contains(u'/'))
        return std::nullopt;
    for (const QString &folder : applicationFolders()) {
        if (auto entry = readDesktopEntry(folder + u'/' + id + ".desktop"_L1, id))
            return entry;
    }
    return std::nullopt;
}

// The applications' entries by the program they start; an entry of an earlier folder wins.
QHash<QString, DesktopEntry> entriesByProgram()
{
    QHash<QString, DesktopEntry> byProgram;
    QSet<QString> seenIDs;
    for (const QString &folder : applicationFolders()) {
        const QDir dir(folder);
        for (const QFileInfo &info : dir.entryInfoList({ u"*.desktop"_s }, QDir::Files | QDir::Readable)) {
            const QString id = info.completeBaseName();
            if (seenIDs.contains(id))
                continue;
            seenIDs.insert(id);
            if (auto entry = readDesktopEntry(info.filePath(), id); entry && !entry->program.isEmpty())
                byProgram.insert(entry->program, *entry);
        }
    }
    return byProgram;
}

// The file names of the running programs, in process-id order.
QStringList runningPrograms()
{
    QList<qint64> pids;
    for (const QString &name : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        if (const qint64 pid = name.toLongLong(&isNumber); isNumber)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    QStringList programs;
    for (const qint64 pid : pids) {
        const QString process = u"/proc/"_s + QString::number(pid);
        QString program = QFileInfo(QFile::symLinkTarget(process + "/exe"_L1)).fileName();
        if (program.isEmpty()) {
            const FileReads::BoundedTextRead comm = FileReads::readBoundedTextFile(process + "/comm"_L1, 256);
            program = comm.text.trimmed();
        }
        if (!program.isEmpty())
            programs.append(program);
    }
    return programs;
}

std::optional<DesktopEntry> runningApplication(const QString &name)
{
    const QHash<QString, DesktopEntry> byProgram = entriesByProgram();
    if (byProgram.isEmpty())
        return std::nullopt;
    for (const QString &program : runningPrograms()) {
        const auto found = byProgram.constFind(program);
        if (found != byProgram.cend() && found->name.compare(name, Qt::CaseInsensitive) == 0)
            return *found;
    }
    return std::nullopt;
}

std::optional<QImage> imageFile(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path) || file.size() > iconByteLimit)
        return std::nullopt;
    const QByteArray bytes = file.read(iconByteLimit);
    QImage image(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (path.endsWith(".svg"_L1, Qt::CaseInsensitive)) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return std::nullopt;
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        return std::nullopt;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, iconPixels, iconPixels), decoded);
    return image;
}

std::optional<QImage> iconImage(const QString &icon)
{
    if (icon.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(icon))
        return imageFile(icon);
    if (icon.contains(u'/'))
        return std::nullopt;
    static const QStringList sizes{ u"32x32"_s, u"48x48"_s, u"64x64"_s, u"128x128"_s, u"256x256"_s, u"scalable"_s,
        u"24x24"_s, u"22x22"_s, u"16x16"_s };
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : dataFolders) {
        for (const QString &size : sizes) {
            for (const auto suffix : { ".png"_L1, ".svg"_L1 }) {
                if (auto image = imageFile(folder + "/icons/hicolor/"_L1 + size + "/apps/"_L1 + icon + suffix))
                    return image;
            }
        }
    }
    for (const QString &folder : dataFolders) {
        for (const auto suffix : { ".png"_L1, ".svg"_L1, ".xpm"_L1 }) {
            if (auto image = imageFile(folder + "/pixmaps/"_L1 + icon + suffix))
                return image;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(const QString &id, const QString &text)
{
    DesktopEntry entry;
    entry.id = id;
    bool inEntry = false;
    QString type;
    QString exec;
    QString tryExec;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inEntry = trimmed == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!inEntry || equals <= 0)
            continue;
        const QStringView key = trimmed.left(equals).trimmed();
        const QString value = trimmed.mid(equals + 1).trimmed().toString();
        if (key == u"Name")
            entry.name = value;
        else if (key == u"Icon")
            entry.icon = value;
        else if (key == u"Exec")
            exec = value;
        else if (key == u"TryExec")
            tryExec = value;
        else if (key == u"Type")
            type = value;
    }
    if (type != "Application"_L1 || entry.name.isEmpty())
        return std::nullopt;
    QString program = !tryExec.isEmpty() ? tryExec : exec.section(u' ', 0, 0, QString::SectionSkipEmpty);
    entry.program = QFileInfo(program.remove(u'"')).fileName();
    return entry;
}

std::optional<QImage> cachedIcon(const QString &name)
{
    return iconCache().value(name);
}

std::optional<QImage> findIcon(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    if (auto cached = cachedIcon(name))
        return cached;
    std::optional<DesktopEntry> entry = name.contains(u'.') ? entryByID(name) : runningApplication(name);
    if (!entry && !name.contains(u'.'))
        entry = entryByID(name);
    if (!entry)
        return std::nullopt;
    std::optional<QImage> image = iconImage(entry->icon);
    if (image)
        iconCache().insert(name, *image, image->sizeInBytes());
    return image;
}

} // namespace ApplicationIcons

#include "storage/dropped_file_store.h"

#include "model/logging_category.h"
#include "model/path_text.h"
#include "model/uuid_text.h"
#include "platform/private_files.h"
#include "platform/store_file.h"
#include "storage/attachment_file_store.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcCorvaneDrop, "CorvaneDrop", "CORVANE_UI_DEBUG")

namespace DroppedFileStore {

namespace {

// The format of a file list, and what browsers add beside a dragged image: its URL with the
// page's title for it ("<url>\n<title>", UTF-16), and the file name they would save it under.
constexpr auto uriListType = "text/uri-list"_L1;
constexpr auto mozURLType = "text/x-moz-url"_L1;
constexpr auto suggestedFileNameType = "application/x-moz-file-promise-dest-filename"_L1;

// The extension an image format is written with.
QString extensionForType(const QString &type)
{
    static const QHash<QString, QString> extensions{ { u"image/png"_s, u"png"_s }, { u"image/jpeg"_s, u"jpeg"_s },
        { u"image/gif"_s, u"gif"_s }, { u"image/heic"_s, u"heic"_s }, { u"image/webp"_s, u"webp"_s },
        { u"application/pdf"_s, u"pdf"_s }, { u"image/tiff"_s, u"tiff"_s } };
    return extensions.value(type, u"png"_s);
}

bool writesUnchanged(const QString &extension)
{
    static const QSet<QString> passThrough{ u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"pdf"_s };
    return passThrough.contains(extension.toLower());
}

// A text a browser put on the drag; UTF-16 when it starts with a byte-order mark or looks like it
// (every other byte zero), UTF-8 otherwise.
QString dragText(const QMimeData *mimeData, QLatin1StringView type)
{
    const QByteArray bytes = mimeData->data(type);
    if (bytes.isEmpty())
        return {};
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")
        || (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.at(1) == '\0');
    if (!utf16)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    if (bytes.startsWith("\xfe\xff"))
        decoder = QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

// The last extension of a name removed ("cat.photo.png" → "cat.photo"), as a file's extension.
QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = name.lastIndexOf(u'/');
    if (dot <= slash + 1)
        return name;
    return name.left(dot);
}

QString problemFor(const QString &path, bool isFolder)
{
    const QString name = QFileInfo(path).fileName();
    return isFolder ? u"Could not attach %1: folders cannot be attached"_s.arg(name)
                    : u"Could not attach %1"_s.arg(name);
}

} // namespace

const QStringList &droppedImageMimeTypes()
{
    static const QStringList types{ u"image/png"_s, u"image/jpeg"_s, u"image/gif"_s, u"image/heic"_s, u"image/webp"_s,
        u"application/pdf"_s, u"image/tiff"_s };
    return types;
}

QList<QUrl> droppedFileURLs(const QMimeData *mimeData)
{
    QList<QUrl> found;
    if (!mimeData || !mimeData->hasUrls())
        return found;
    for (const QUrl &url : mimeData->urls()) {
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            found.append(url);
    }
    return found;
}

bool canAcceptDrop(const QMimeData *mimeData)
{
    if (!mimeData)
        return false;
    if (!droppedFileURLs(mimeData).isEmpty())
        return true;
    for (const QString &type : droppedImageMimeTypes()) {
        if (mimeData->hasFormat(type))
            return true;
    }
    const QStringList formats = mimeData->formats();
    qCInfo(lcCorvaneDrop).noquote() << u"canAccept=false, pasteboard types="_s
            + (formats.isEmpty() ? u"none"_s : formats.join(", "_L1));
    return false;
}

ReceivedDrop receiveDroppedFiles(const QMimeData *mimeData, const QDateTime &now)
{
    ReceivedDrop received;
    if (!mimeData)
        return received;
    if (const QList<QUrl> files = droppedFileURLs(mimeData); !files.isEmpty()) {
        for (const QUrl &url : files) {
            const QString path = url.toLocalFile();
            const QFileInfo info(path);
            if (info.isDir()) {
                received.problems.append(problemFor(path, true));
            } else if (!info.isFile() || !info.isReadable()) {
                // A FIFO, socket or device, or a file this user may not read: its copy would fail
                // or never end.
                qCWarning(lcCorvaneDrop).noquote() << "cannot read dropped file" << path;
                received.problems.append(problemFor(path, false));
            } else {
                received.urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
            }
        }
        return received;
    }
    received.urls = writeDroppedImage(mimeData, now);
    if (received.urls.isEmpty()) {
        bool hadImage = false;
        for (const QString &type : droppedImageMimeTypes())
            hadImage = hadImage || mimeData->hasFormat(type);
        if (hadImage)
            received.problems.append(u"Could not attach %1"_s.arg(droppedImageBaseName(mimeData, now)));
        else
            qCInfo(lcCorvaneDrop) << "receiveFiles found nothing to write";
    }
    return received;
}

QList<QUrl> writeDroppedImage(const QMimeData *mimeData, const QDateTime &now)
{
    QString type;
    for (const QString &candidate : droppedImageMimeTypes()) {
        if (mimeData->hasFormat(candidate)) {
            type = candidate;
            break;
        }
    }
    if (type.isEmpty())
        return {};
    QByteArray data = mimeData->data(type);
    if (data.isEmpty())
        return {};
    QString extension = extensionForType(type).toLower();
    if (!writesUnchanged(extension)) {
        const QImage image = QImage::fromData(data);
        if (image.isNull()) {
            qCWarning(lcCorvaneDrop).noquote() << "cannot decode dropped" << type << "data";
            return {};
        }
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return {};
        data = png;
        extension = u"png"_s;
    }
    const QString folder = dropsDirectory();
    if (folder.isEmpty())
        return {};
    // A page title can be long in any script: the name is cut to the file system's bytes, never
    // its extension.
    const QString path
        = folder + u'/' + PathText::fileNameWithinBytes(droppedImageBaseName(mimeData, now) + u'.' + extension);
    if (const auto written = StoreFile::write(path, data); !written) {
        qCWarning(lcCorvaneDrop).noquote() << "cannot write dropped image" << path << written.error().reason;
        return {};
    }
    return { QUrl::fromLocalFile(path) };
}

QString droppedImageBaseName(const QMimeData *mimeData, const QDateTime &now)
{
    const QString title = dragText(mimeData, mozURLType).section(u'\n', 1, 1);
    const QString suggested = dragText(mimeData, suggestedFileNameType).section(u'\n', 0, 0);
    for (const QString &candidate : { title, suggested }) {
        const QString name = AttachmentFileStore::sanitizedFileName(withoutExtension(candidate.trimmed()), {});
        if (!name.isEmpty())
            return name;
    }
    return u"Dropped Image "_s + QLocale::c().toString(now.toLocalTime(), u"yyyy-MM-dd 'at' HH.mm.ss"_s);
}

QString dropsRoot()
{
    const QString root = QDir::tempPath() + u"/CorvaneDrops"_s;
    const QByteArray native = QFile::encodeName(root);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcCorvaneDrop).noquote() << "cannot create" << root;
        return {};
    }
    // The temporary folder is shared with other users: use the folder only when it is a real
    // folder of this user's that nobody else can enter.
    struct stat status {
    };
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 077) != 0) {
        qCWarning(lcCorvaneDrop).noquote() << root << "is not a private folder of this user; drops are not written";
        return {};
    }
    return root;
}

QString dropsDirectory()
{
    const QString root = dropsRoot();
    if (root.isEmpty())
        return {};
    const QString folder = root + u'/' + UuidText::random();
    if (!PrivateFiles::makeFolder(folder))
        return {};
    return folder;
}

int removeStaleDropFolders(const QDateTime &now)
{
    const QString root = dropsRoot();
    if (root.isEmpty())
        return 0;
    int removed = 0;
    const QDateTime limit = now.addDays(-1);
    QDirIterator entries(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isSymLink() || info.lastModified() >= limit)
            continue;
        if (QDir(info.absoluteFilePath()).removeRecursively())
            ++removed;
        else
            qCWarning(lcCorvaneDrop).noquote() << "cannot remove old drop folder" << info.absoluteFilePath();
    }
    return removed;
}

} // namespace DroppedFileStore

#include "storage/detail/codex_image_import.h"

#include "json/json_readers.h"
#include "model/logging_category.h"
#include "model/path_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/store_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <expected>

using namespace Qt::StringLiterals;
using JsonAccess::SimdJson;
using Element = simdjson::dom::element;

CORVANE_LOGGING_CATEGORY(lcCorvaneAttachment, "CorvaneAttachment", "CORVANE_STORAGE_DEBUG")

namespace CodexCLIService {

namespace {

constexpr qsizetype maxComponentLength = 96;

enum class ImportError { InvalidDataURL, InvalidImageData, TooLarge, FolderNotCreated, WriteFailed };

QString errorText(ImportError error)
{
    switch (error) {
    case ImportError::InvalidDataURL:
        return u"The text is not a base64 image data URL."_s;
    case ImportError::InvalidImageData:
        return u"The image data could not be decoded."_s;
    case ImportError::TooLarge:
        return u"The image is larger than %1 MiB."_s.arg(maxImportedImageBytes / (1024 * 1024));
    case ImportError::FolderNotCreated:
        return u"The attachment folder could not be created."_s;
    case ImportError::WriteFailed:
        return u"The image file could not be written."_s;
    }
    return {};
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions{ u"avif"_s, u"bmp"_s, u"gif"_s, u"heic"_s, u"heif"_s, u"ico"_s, u"jpeg"_s,
        u"jpg"_s, u"png"_s, u"svg"_s, u"tif"_s, u"tiff"_s, u"webp"_s };
    return extensions;
}

bool isImagePath(const QString &path)
{
    return imageExtensions().contains(PathText::pathExtension(path).toLower());
}

// A file URL's standardised path; absent for anything that is not a file URL.
std::optional<QString> fileURLPath(const QString &text)
{
    QString spelled = text;
    if (spelled.startsWith("file://"_L1))
        spelled.replace(u' ', "%20"_L1);
    const QUrl url(spelled);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(path);
}

// The text of an item's "image_url": the string itself or its object's string "url".
std::optional<std::string_view> imageURL(const Element &item)
{
    const auto value = SimdJson::member(item, "image_url"_L1);
    if (!value)
        return std::nullopt;
    std::string_view text;
    if (!value->get_string().get(text))
        return text;
    if (const auto url = SimdJson::member(*value, "url"_L1); url && !url->get_string().get(text))
        return text;
    return std::nullopt;
}

std::optional<QString> imageItemFileName(const Element &item)
{
    for (const QLatin1StringView key : { "filename"_L1, "file_name"_L1, "name"_L1 }) {
        if (auto name = JsonAccess::stringMember<SimdJson>(item, key); name && !name->trimmed().isEmpty())
            return name;
    }
    return std::nullopt;
}

void collectImageItems(const Element &value, QList<Element> &items)
{
    if (SimdJson::isArray(value)) {
        SimdJson::forEach(value, [&](const Element &element) { collectImageItems(element, items); });
        return;
    }
    if (!SimdJson::isObject(value))
        return;
    if (imageURL(value))
        items.append(value);
    for (const QLatin1StringView key : { "content"_L1, "output"_L1, "result"_L1 }) {
        if (const auto member = SimdJson::member(value, key))
            collectImageItems(*member, items);
    }
}

// The stored file's name: the source's own name when it is an image file name, else "Image <n>".
QString storedImageFileName(const std::optional<QString> &sourceName, const QString &extension, qsizetype index)
{
    if (sourceName) {
        const QString name = PathText::lastPathComponent(sourceName->trimmed());
        if (isImagePath(name)) {
            const QString sourceExtension = PathText::pathExtension(name);
            const QString stem = name.chopped(sourceExtension.size() + 1);
            return safeStoreComponent(stem, u"Image"_s) + u'.' + sourceExtension;
        }
    }
    return u"Image %1.%2"_s.arg(index + 1).arg(extension);
}

// Writes (or finds) one data-URL image in the store and returns its path.
std::expected<QString, ImportError> storeDataURLImage(QByteArrayView url, const QString &sessionID,
    const QString &itemKey, qsizetype index, const std::optional<QString> &sourceName)
{
    const auto decoded = decodeImageDataURL(url);
    if (!decoded)
        return std::unexpected(ImportError::InvalidDataURL);
    // Base64 holds 3 bytes in 4 characters; refuse before decoding anything too large.
    if (decoded->base64Payload.size() / 4 * 3 > maxImportedImageBytes + 3)
        return std::unexpected(ImportError::TooLarge);

    const QString folder = QDir(AppPaths::dataPath(u"Attachments/Codex"_s))
                               .filePath(safeStoreComponent(sessionID, u"Thread"_s) + u'/'
                                   + safeStoreComponent(itemKey, u"Message"_s) + u'/' + QString::number(index));
    const QString target
        = QDir::cleanPath(folder + u'/' + storedImageFileName(sourceName, decoded->fileExtension, index));
    const QFileInfo existing(target);
    if (existing.isFile() && !existing.isSymLink())
        return target;

    const QByteArray bytes
        = QByteArray::fromBase64(QByteArray::fromRawData(decoded->base64Payload.data(), decoded->base64Payload.size()));
    if (bytes.isEmpty())
        return std::unexpected(ImportError::InvalidImageData);
    if (bytes.size() > maxImportedImageBytes)
        return std::unexpected(ImportError::TooLarge);
    if (!PrivateFiles::makeFolder(folder))
        return std::unexpected(ImportError::FolderNotCreated);
    if (existing.isSymLink())
        return std::unexpected(ImportError::WriteFailed); // never write through a link to elsewhere
    if (!StoreFile::write(target, bytes))
        return std::unexpected(ImportError::WriteFailed);
    return target;
}

bool isDataImageURL(QByteArrayView url)
{
    constexpr QByteArrayView prefix("data:image/");
    return url.size() >= prefix.size() && qstrnicmp(url.data(), prefix.data(), prefix.size()) == 0;
}

} // namespace

QString safeStoreComponent(const QString &name, const QString &fallback)
{
    const QString trimmed = name.trimmed();
    QString cleaned;
    cleaned.reserve(std::min(trimmed.size(), maxComponentLength));
    for (const QChar c : trimmed) {
        if (cleaned.size() == maxComponentLength)
            break;
        const char16_t code = c.unicode();
        const bool allowed = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')
            || (code >= u'0' && code <= u'9') || code == u'.' || code == u'_' || code == u'-';
        cleaned.append(allowed ? c : u'-');
    }
    const bool onlyDots = std::ranges::all_of(cleaned, [](QChar c) { return c == u'.'; });
    if (!onlyDots && cleaned == trimmed)
        return cleaned;
    if (trimmed.isEmpty())
        return fallback.isEmpty() ? u"Item"_s : fallback;
    const QByteArray hash = QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString base = onlyDots ? (fallback.isEmpty() ? u"Item"_s : fallback) : cleaned;
    return base + u'-' + QString::fromLatin1(hash);
}

std::optional<ImageDataURL> decodeImageDataURL(QByteArrayView url)
{
    const qsizetype comma = url.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QString header = QString::fromUtf8(url.first(comma)).toLower();
    if (!header.startsWith("data:image/"_L1))
        return std::nullopt;
    const QStringList parameters = header.split(u';', Qt::SkipEmptyParts);
    if (!parameters.contains("base64"_L1))
        return std::nullopt;
    const QString subtype = header.mid(11).split(u';', Qt::SkipEmptyParts).value(0, u"png"_s);
    QString extension;
    if (subtype == "jpeg"_L1 || subtype == "pjpeg"_L1)
        extension = u"jpg"_s;
    else if (subtype == "svg+xml"_L1)
        extension = u"svg"_s;
    else if (subtype == "x-icon"_L1 || subtype == "vnd.microsoft.icon"_L1)
        extension = u"ico"_s;
    else if (imageExtensions().contains(subtype))
        extension = subtype;
    else
        extension = u"png"_s;
    return ImageDataURL{ url.sliced(comma + 1), extension };
}

QStringList uniqueNonEmptyPaths(const QStringList &paths)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        unique.append(path);
    }
    return unique;
}

QStringList importGeneratedImages(
    const simdjson::dom::element &payload, const QString &sessionID, const QString &itemKey)
{
    const auto output = SimdJson::member(payload, "output"_L1);
    if (!output)
        return {};
    QList<Element> items;
    collectImageItems(*output, items);
    QStringList paths;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const auto url = imageURL(items[index]);
        if (!url || url->empty())
            continue;
        const QByteArrayView bytes(url->data(), qsizetype(url->size()));
        if (isDataImageURL(bytes)) {
            const auto stored = storeDataURLImage(bytes, sessionID, itemKey, index, imageItemFileName(items[index]));
            if (stored)
                paths.append(*stored);
            else
                qCWarning(lcCorvaneAttachment).noquote()
                    << u"Could not import generated Codex image %1: %2"_s.arg(itemKey, errorText(stored.error()));
        } else {
            // A file URL names a local file; a web address stays the address it is.
            const QString text = QString::fromUtf8(bytes);
            paths.append(fileURLPath(text).value_or(text));
        }
    }
    return uniqueNonEmptyPaths(paths);
}

QStringList importEmbeddedImages(
    const QJsonObject &payload, const QString &promptText, const QString &sessionID, const QString &itemKey)
{
    const QStringList named = extractCodexFilePaths(promptText);
    QStringList imagePaths;
    QStringList otherPaths;
    for (const QString &path : named)
        (isImagePath(path) ? imagePaths : otherPaths).append(path);

    QList<QJsonObject> inputImages;
    const QJsonValue content = payload.value("content"_L1);
    if (content.isArray()) {
        const QJsonArray items = content.toArray();
        if (std::ranges::all_of(items, [](const QJsonValue &item) { return item.isObject(); })) {
            for (const QJsonValue &item : items) {
                const QJsonValue type = item.toObject().value("type"_L1);
                if (type.isString() && type.toString().compare("input_image"_L1, Qt::CaseInsensitive) == 0)
                    inputImages.append(item.toObject());
            }
        }
    }
    if (inputImages.isEmpty())
        return named;

    QStringList paths;
    for (qsizetype index = 0; index < inputImages.size(); ++index) {
        const std::optional<QString> paired
            = index < imagePaths.size() ? std::optional(imagePaths[index]) : std::nullopt;
        const QJsonValue url = inputImages[index].value("image_url"_L1);
        if (!url.isString()) {
            if (paired)
                paths.append(*paired);
            continue;
        }
        const QString text = url.toString();
        if (const QByteArray bytes = text.toUtf8(); isDataImageURL(bytes)) {
            const auto stored = storeDataURLImage(bytes, sessionID, itemKey, index, paired);
            if (stored) {
                paths.append(*stored);
                continue;
            }
            qCWarning(lcCorvaneAttachment).noquote()
                << u"Could not import embedded Codex image %1: %2"_s.arg(itemKey, errorText(stored.error()));
        } else if (const auto path = fileURLPath(text)) {
            paths.append(*path);
            continue;
        } else if (!text.isEmpty()) {
            paths.append(text);
            continue;
        }
        if (paired)
            paths.append(*paired);
    }
    paths.append(imagePaths.mid(inputImages.size()));
    paths.append(otherPaths);
    return uniqueNonEmptyPaths(paths);
}

QStringList extractCodexFilePaths(const QString &text)
{
    static const QRegularExpression imageTag(
        uR"(<image\b[^>]*\bpath\s*=\s*["']([^"']+)["'][^>]*>)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headingPath(uR"(^##\s+[^\n]+?:\s+((?:/|file://)[^\n]+)\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    struct Capture {
        qsizetype start;
        int pattern;
        QString text;
    };
    QList<Capture> captures;
    int pattern = 0;
    for (const QRegularExpression *expression : { &imageTag, &headingPath }) {
        for (const QRegularExpressionMatch &match : expression->globalMatch(text))
            captures.append({ match.capturedStart(0), pattern, match.captured(1) });
        ++pattern;
    }
    std::ranges::stable_sort(captures, [](const Capture &a, const Capture &b) {
        return a.start != b.start ? a.start < b.start : a.pattern < b.pattern;
    });

    QStringList paths;
    for (const Capture &capture : std::as_const(captures)) {
        const QString trimmed = capture.text.trimmed();
        if (trimmed.startsWith("file://"_L1)) {
            if (const auto path = fileURLPath(trimmed)) {
                paths.append(*path);
                continue;
            }
        }
        if (trimmed == "~"_L1 || trimmed.startsWith("~/"_L1))
            paths.append(QDir::homePath() + trimmed.mid(1));
        else
            paths.append(trimmed);
    }
    return uniqueNonEmptyPaths(paths);
}

} // namespace CodexCLIService

#include "ui/webtranscript/local_file_scheme_handler.h"

#include "model/logging_category.h"
#include "model/when_ready.h"
#include "platform/regular_file.h"
#include "ui/webtranscript/page_url_schemes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QWebEngineUrlRequestJob>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcLocalFileScheme, "LocalFileSchemeHandler", "CORVANE_UI_DEBUG")

namespace {

bool isImageExtension(const QString &extension)
{
    static const QSet<QString> extensions{ u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s, u"tif"_s,
        u"tiff"_s, u"heic"_s, u"heif"_s, u"avif"_s, u"svg"_s };
    return extensions.contains(extension);
}

// The ISO base media brand of a HEIF or AVIF file ("....ftypheic").
QByteArray mediaBrand(const QByteArray &head)
{
    return head.size() >= 12 && head.mid(4, 4) == "ftyp" ? head.mid(8, 4) : QByteArray();
}

bool looksLikeSvg(const QByteArray &head)
{
    const QByteArray start = head.left(4096).trimmed();
    return (start.startsWith("<?xml") || start.startsWith("<svg") || start.startsWith("<!--")
               || start.startsWith("\xEF\xBB\xBF"))
        && start.contains("<svg");
}

} // namespace

LocalFileSchemeHandler::LocalFileSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{ }

QString LocalFileSchemeHandler::localFilePath(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.isEmpty())
        return path;
    const QString host = url.host(QUrl::FullyDecoded);
    return host.isEmpty() ? QString() : u'/' + host;
}

std::optional<QByteArray> LocalFileSchemeHandler::imageMimeType(const QByteArray &head, const QString &extension)
{
    if (!isImageExtension(extension))
        return std::nullopt;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArray("image/png");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArray("image/jpeg");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArray("image/gif");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QByteArray("image/webp");
    if (head.startsWith("BM") && head.size() >= 14)
        return QByteArray("image/bmp");
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return QByteArray("image/tiff");
    const QByteArray brand = mediaBrand(head);
    if (brand == "avif" || brand == "avis")
        return QByteArray("image/avif");
    if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" || brand == "mif1" || brand == "msf1")
        return QByteArray("image/heic");
    if (extension == "svg"_L1 && looksLikeSvg(head))
        return QByteArray("image/svg+xml");
    return std::nullopt;
}

std::expected<LocalFileSchemeHandler::Image, LocalFileSchemeHandler::ReadError> LocalFileSchemeHandler::readImage(
    const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return std::unexpected(ReadError::NotFound);
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::unexpected(ReadError::NotFound);
    if (file.size() > maximumImageBytes)
        return std::unexpected(ReadError::NotAnImage);
    QByteArray bytes = file.read(maximumImageBytes + 1);
    if (bytes.size() > maximumImageBytes)
        return std::unexpected(ReadError::NotAnImage);
    const std::optional<QByteArray> mimeType = imageMimeType(bytes.left(4096), QFileInfo(path).suffix().toLower());
    if (!mimeType)
        return std::unexpected(ReadError::NotAnImage);
    return Image{ std::move(bytes), *mimeType };
}

void LocalFileSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // Only the transcript page itself reads local images, and only by GET.
    if (job->requestMethod() != "GET" || job->initiator().scheme() != PageUrlSchemes::pageScheme) {
        qCDebug(lcLocalFileScheme) << "refused a request from" << job->initiator();
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = localFilePath(job->requestUrl());
    if (path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const QPointer<QWebEngineUrlRequestJob> request(job);
    // The answer comes back through the application object, which outlives the handler.
    thenWithin(QCoreApplication::instance(), QtConcurrent::run([path] { return readImage(path); }),
        [request, path](const std::expected<Image, ReadError> &image) {
            if (!request)
                return; // the engine stopped the request meanwhile
            if (!image) {
                qCDebug(lcLocalFileScheme) << "not served:" << path;
                request->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            auto *buffer = new QBuffer(request);
            buffer->setData(image->bytes);
            request->reply(image->mimeType, buffer);
        });
}

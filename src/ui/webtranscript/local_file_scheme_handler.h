#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <expected>

class QWebEngineUrlRequestJob;

// Serves the page's local images, addressed as "cv-file://local/<percent-encoded absolute path>".
// Only image files are served: a regular file (a FIFO, a device or a folder is refused before
// anything is read), within a size limit, whose extension names an image and whose first bytes are
// that kind of image; it is answered with the MIME type of what its bytes are. Everything else gets
// not-found, so a page can never read other files through the scheme. Files are read off the GUI
// thread; a request the engine has dropped meanwhile gets nothing.
class LocalFileSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static constexpr qint64 maximumImageBytes = qint64(64) * 1024 * 1024;

    enum class ReadError { NotFound, NotAnImage };
    struct Image {
        QByteArray bytes;
        QByteArray mimeType;
    };

    explicit LocalFileSchemeHandler(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The absolute path a cv-file URL names: its decoded path, or "/" with the host and path when the
    // path is empty; empty when the URL names neither.
    static QString localFilePath(const QUrl &url);
    // The image at the path, read whole; blocks on the disk, so not on the GUI thread.
    static std::expected<Image, ReadError> readImage(const QString &path);
    // The MIME type of image bytes whose file has the (lower-case) extension, when both agree on one
    // kind of image.
    static std::optional<QByteArray> imageMimeType(const QByteArray &head, const QString &extension);
};

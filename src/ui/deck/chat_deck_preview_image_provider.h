#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

// Serves the deck's thumbnails ("image://chatdeckpreview/<pixels>/<path>") from the process's
// preview image cache: a cached preview at once, otherwise one shared background decode at the
// thumbnail's pixel size (never the full picture). A picture that cannot be read gives no image.
class ChatDeckPreviewImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr QLatin1StringView providerName{ "chatdeckpreview" };

    static QUrl source(const QString &path, double pixelSize);

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};

#include "ui/skills/skill_icon_image_provider.h"

#include "skills/github_endpoints.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickTextureFactory>

using namespace Qt::StringLiterals;

namespace {

constexpr auto addressEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int transferTimeoutMs = 30'000;

// One picture request, made and answered on the engine's image reader thread (which runs an event
// loop): the manager and the reply live there too. The engine deletes the response once it has
// finished.
class SkillIconResponse : public QQuickImageResponse
{
public:
    SkillIconResponse(const QUrl &address, const QSize &requestedSize)
        : m_requestedSize(requestedSize)
    {
        if (!GitHubEndpoints::fromSettings().servesSkillFiles(address)) {
            finishWithError(u"Skill icons are fetched only from the skills catalogs."_s);
            return;
        }
        auto *manager = new QNetworkAccessManager(this);
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(transferTimeoutMs);
        m_reply = manager->get(request);
        QObject::connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > SkillIconImageProvider::maxPictureBytes || total > SkillIconImageProvider::maxPictureBytes)
                m_reply->abort();
        });
        QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { decode(); });
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    void decode()
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError || status != 200) {
            finishWithError(u"The skill icon could not be fetched."_s);
            return;
        }
        QByteArray bytes = m_reply->readAll();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        if (m_requestedSize.isValid() && reader.size().isValid())
            reader.setScaledSize(reader.size().scaled(m_requestedSize, Qt::KeepAspectRatio));
        m_image = reader.read();
        if (m_image.isNull()) {
            finishWithError(u"The skill icon is not a picture."_s);
            return;
        }
        Q_EMIT finished();
    }

    // Through the event loop: the engine listens only once the response is returned.
    void finishWithError(const QString &error)
    {
        m_error = error;
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

    const QSize m_requestedSize;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
};

} // namespace

QUrl SkillIconImageProvider::source(const QUrl &icon)
{
    const QString scheme = icon.scheme().toLower();
    if (icon.isLocalFile())
        return icon;
    if (scheme != "http"_L1 && scheme != "https"_L1)
        return {};
    return QUrl(u"image://"_s + providerName + u'/'
        + QString::fromLatin1(icon.toString(QUrl::FullyEncoded).toUtf8().toBase64(addressEncoding)));
}

QQuickImageResponse *SkillIconImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const auto decoded = QByteArray::fromBase64Encoding(id.toLatin1(), addressEncoding);
    const QUrl address = decoded ? QUrl::fromEncoded(*decoded, QUrl::StrictMode) : QUrl();
    return new SkillIconResponse(address, requestedSize);
}

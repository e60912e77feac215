#include "skills/skill_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace SkillHttp {

void get(QNetworkAccessManager &network, const QUrl &url, qint64 maxBodyBytes, QObject *context,
    std::function<void(Response)> done, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Corvane");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply *reply = network.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, maxBodyBytes](qint64 received, qint64 total) {
            if (!*tooLarge && (received > maxBodyBytes || total > maxBodyBytes)) {
                *tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::finished, reply,
        [reply, tooLarge, maxBodyBytes, done = std::move(done), guard = QPointer<QObject>(context)] {
            reply->deleteLater();
            if (!guard)
                return;
            Response response;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Codes below 200 are failures of the connection or a proxy, also after a status arrived
            // (a body cut off); the codes above are HTTP answers that Qt names.
            const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
            if (*tooLarge) {
                response.outcome = Response::Outcome::TooLarge;
            } else if (transportFailed) {
                response.outcome = Response::Outcome::TransportFailure;
            } else if (status.isValid()) {
                response.outcome = Response::Outcome::Received;
                response.status = status.toInt();
                response.body = reply->read(maxBodyBytes + 1);
                if (response.body.size() > maxBodyBytes) {
                    response.outcome = Response::Outcome::TooLarge;
                    response.body.clear();
                }
            } else if (reply->error() == QNetworkReply::NoError) {
                response.outcome = Response::Outcome::NotHttp;
            }
            done(std::move(response));
        });
}

} // namespace SkillHttp

#include "app/app_update_service.h"

#include "json/json_access.h"
#include "platform/preferences.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVersionNumber>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString feedSetting()
{
    return Preferences::instance().value(Preferences::appUpdateFeedAddress);
}

constexpr qint64 largestFeed = 64 * 1024;
constexpr int redirectLimit = 5;

bool isLoopbackHost(const QString &host)
{
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

AppUpdateService::AppUpdateService(QObject *parent)
    : AppUpdateService(Clock::system(), feedSetting(), QStringLiteral(CORVANE_VERSION), parent)
{ }

AppUpdateService::AppUpdateService(
    Clock &clock, const QString &feedAddress, const QString &currentVersion, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_feed([&] {
        const QUrl url(feedAddress.trimmed(), QUrl::StrictMode);
        return isAcceptedAddress(url, url) ? url : QUrl();
    }())
    , m_currentVersion(currentVersion)
{
    startUpdateProbes();
}

AppUpdateService::~AppUpdateService()
{
    m_probeTimer.cancel();
    if (m_reply)
        m_reply->abort();
}

bool AppUpdateService::isAcceptedAddress(const QUrl &url, const QUrl &feed)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == "https"_L1)
        return true;
    return url.scheme() == "http"_L1 && feed.scheme() == "http"_L1 && isLoopbackHost(feed.host())
        && isLoopbackHost(url.host());
}

void AppUpdateService::startUpdateProbes()
{
    if (!isUpdateFeedConfigured())
        return;
    m_network = new QNetworkAccessManager(this);
    probeForUpdate(true);
    m_probeTimer = m_clock.repeating(probeInterval, this, [this] { probeForUpdate(false); });
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                probeForUpdate(false);
        });
    }
    // The machine waking: logind says it is no longer preparing for sleep.
    if (QDBusConnection bus = QDBusConnection::systemBus(); bus.isConnected()) {
        bus.connect(u"org.freedesktop.login1"_s, u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
            u"PrepareForSleep"_s, this, SLOT(onPrepareForSleep(bool)));
    }
}

void AppUpdateService::onPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        probeForUpdate(false);
}

void AppUpdateService::probeForUpdate(bool force)
{
    const QDateTime now = m_clock.now();
    if (!force && m_lastProbeDate && Clock::elapsed(*m_lastProbeDate, now) < minimumProbeSpacing)
        return;
    if (!m_network || m_reply)
        return;
    m_lastProbeDate = now;
    request();
}

void AppUpdateService::checkForUpdates()
{
    if (!m_network)
        return;
    m_userWaiting = true;
    if (!m_reply) {
        m_lastProbeDate = m_clock.now();
        request();
    }
}

void AppUpdateService::request()
{
    m_body.clear();
    m_feedTooLarge = false;
    m_redirectsLeft = redirectLimit;
    get(m_feed);
}

void AppUpdateService::get(const QUrl &address)
{
    QNetworkRequest request(address);
    // Redirects are followed here, each as a request of its own with the read limit below: the
    // request Qt makes when it follows one itself has no such limit and reads a body whole while
    // this thread is busy. A redirect is followed only to an address the feed itself could have had.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(30'000);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    // The reply holds no more than the feed may have, so the connection is read no further than
    // that: the body is taken out as it comes, and one byte past the limit ends the request.
    reply->setReadBufferSize(largestFeed + 1);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] { headersArrived(reply); });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        if (m_redirect)
            return;
        m_body += reply->read(largestFeed + 1 - m_body.size());
        if (m_body.size() > largestFeed) {
            m_feedTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void AppUpdateService::headersArrived(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        // What a redirect says besides its target is not read.
        m_redirect = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed(), QUrl::StrictMode));
        reply->abort();
        return;
    }
    // A body that says it is longer than the feed may be is refused before any of it is read.
    if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        length.isValid() && length.toLongLong() > largestFeed) {
        m_feedTooLarge = true;
        reply->abort();
    }
}

void AppUpdateService::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    m_reply = nullptr;
    const std::optional<QUrl> redirect = std::exchange(m_redirect, std::nullopt);
    if (redirect && m_redirectsLeft > 0 && isAcceptedAddress(*redirect, m_feed)) {
        --m_redirectsLeft;
        get(*redirect);
        return;
    }
    const bool userWaiting = std::exchange(m_userWaiting, false);
    const auto fail = [&](const QString &reason) {
        if (userWaiting)
            Q_EMIT checkFailed(reason);
    };
    if (redirect) {
        fail(u"The update feed redirected too often, or to an address it may not lead to."_s);
        return;
    }
    if (m_feedTooLarge) {
        fail(u"The update feed is larger than %1 KiB."_s.arg(largestFeed / 1024));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(u"The update feed could not be reached: %1"_s.arg(reply->errorString()));
        return;
    }
    m_body += reply->read(largestFeed + 1 - m_body.size());
    if (m_body.size() > largestFeed) {
        fail(u"The update feed is larger than %1 KiB."_s.arg(largestFeed / 1024));
        return;
    }
    const std::optional<QJsonObject> feed = JsonAccess::parseObject(std::exchange(m_body, {}));
    const QString versionText
        = feed ? JsonAccess::string(*feed, "version"_L1).value_or(QString()).trimmed() : QString();
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    const QUrl page(
        feed ? JsonAccess::string(*feed, "url"_L1).value_or(QString()).trimmed() : QString(), QUrl::StrictMode);
    if (version.isNull() || !isAcceptedAddress(page, m_feed)) {
        fail(u"The update feed gave no version and download page."_s);
        return;
    }
    if (version > QVersionNumber::fromString(m_currentVersion)) {
        report(version.toString(), page);
        if (userWaiting)
            Q_EMIT updateOffered(version.toString());
    } else {
        report(std::nullopt, {});
        if (userWaiting)
            Q_EMIT noUpdateFound();
    }
}

void AppUpdateService::report(std::optional<QString> version, const QUrl &page)
{
    // The version is in place before the flag that shows it changes: both are read from it.
    if (version == m_latestVersion && page == m_downloadPage)
        return;
    m_latestVersion = std::move(version);
    m_downloadPage = page;
    Q_EMIT updateStateChanged();
}

bool AppUpdateService::openDownloadPage()
{
    if (!isUpdateAvailable() || !isAcceptedAddress(m_downloadPage, m_feed))
        return false;
    return QDesktopServices::openUrl(m_downloadPage);
}

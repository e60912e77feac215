#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Whether a newer version of the application is published in the update feed, for one window.
// The feed's address is the setting "SUFeedURL"; without one the service stays inert. It probes the
// feed silently at start, every 15 minutes, when the application becomes active and when the
// machine wakes (an unforced probe comes at most every 5 minutes), and publishes what it finds.
//
// The feed is a JSON object of at most 64 KiB: "version" (the newest version, dotted numbers) and
// "url" (its download page). An answer with a newer version than this build's is an update; any
// other valid answer says there is none; a failed, unreadable or larger answer changes nothing, and
// no more of a larger one is read than the limit (none of its body when its length says so). At
// most five redirects are followed. The feed, its redirects and the page are https
// addresses; plain http only when the feed's setting names a loopback address (a local test feed),
// and then only loopback addresses.
//
// checkForUpdates() is the user's check: it asks the feed again and reports the outcome through
// updateOffered(), noUpdateFound() or checkFailed(). Installing is the user's: openDownloadPage()
// opens the update's page in the browser; nothing downloaded is run by the application.
class AppUpdateService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable NOTIFY updateStateChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY updateStateChanged)
    Q_PROPERTY(bool isUpdateFeedConfigured READ isUpdateFeedConfigured CONSTANT)

public:
    static constexpr std::chrono::seconds probeInterval{ 900 };
    static constexpr std::chrono::seconds minimumProbeSpacing{ 300 };

    // The feed of the setting, this build's version and the system clock.
    explicit AppUpdateService(QObject *parent = nullptr);
    AppUpdateService(
        Clock &clock, const QString &feedAddress, const QString &currentVersion, QObject *parent = nullptr);
    ~AppUpdateService() override;

    bool isUpdateAvailable() const { return m_latestVersion.has_value(); }
    QString latestVersion() const { return m_latestVersion.value_or(QString()); }
    bool isUpdateFeedConfigured() const { return m_feed.isValid(); }
    std::optional<QDateTime> lastProbeDate() const { return m_lastProbeDate; }

    // A silent probe; an unforced one is skipped within minimumProbeSpacing of the last, and any
    // while the feed is being asked already.
    void probeForUpdate(bool force);
    Q_INVOKABLE void checkForUpdates();
    // Opens the page of the update found; false when there is none.
    Q_INVOKABLE bool openDownloadPage();

    // The download page of the update found (empty when none).
    QUrl downloadPage() const { return m_downloadPage; }
    // Whether `url` may be followed for the feed at `feed` (the feed itself, a redirect, the page).
    static bool isAcceptedAddress(const QUrl &url, const QUrl &feed);

Q_SIGNALS:
    void updateStateChanged();
    // Answers to checkForUpdates().
    void updateOffered(const QString &version);
    void noUpdateFound();
    void checkFailed(const QString &reason);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    void startUpdateProbes();
    // A probe: the feed's address, then where its redirects lead.
    void request();
    void get(const QUrl &address);
    void headersArrived(QNetworkReply *reply);
    void finished(QNetworkReply *reply);
    void report(std::optional<QString> version, const QUrl &page);

    Clock &m_clock;
    const QUrl m_feed;
    const QString m_currentVersion;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body; // of the reply in flight
    bool m_feedTooLarge = false;
    std::optional<QUrl> m_redirect; // where the reply in flight redirects to
    int m_redirectsLeft = 0;
    bool m_userWaiting = false;
    std::optional<QDateTime> m_lastProbeDate;
    std::optional<QString> m_latestVersion;
    QUrl m_downloadPage;
    TimerHandle m_probeTimer;
};

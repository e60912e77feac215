#include "ui/effects/external_links.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ExternalLinks {

Action actionFor(const QUrl &url)
{
    if (!url.isValid())
        return Action::Ignore;
    const QString scheme = url.scheme().toLower();
    if ((scheme == "http"_L1 || scheme == "https"_L1) && !url.host().isEmpty())
        return Action::OpenInBrowser;
    if (scheme == "mailto"_L1)
        return Action::OpenInBrowser;
    if (scheme == "file"_L1 && !url.toLocalFile().isEmpty())
        return Action::ShowInFileManager;
    return Action::Ignore;
}

void open(const QUrl &url)
{
    switch (actionFor(url)) {
    case Action::OpenInBrowser:
        QDesktopServices::openUrl(url);
        return;
    case Action::ShowInFileManager: {
        // The file manager selects the file in its folder; without one on the bus the folder opens.
        QUrl file = url;
        file.setFragment({});
        file.setQuery(QString());
        QDBusMessage show = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
            u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
        show << QStringList{ file.toString(QUrl::FullyEncoded) } << QString();
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return;
        }
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(show, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder] {
            if (watcher->isError())
                QDesktopServices::openUrl(folder);
            watcher->deleteLater();
        });
        return;
    }
    case Action::Ignore:
        return;
    }
}

} // namespace ExternalLinks

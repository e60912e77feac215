#include "platform/qml_network_policy.h"

#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcCorvaneQmlNetwork, "CorvaneQmlNetwork", "CORVANE_QML_NETWORK_DEBUG")

namespace {

// The answer to a refused request: finished at once, with no data and ContentAccessDenied; its
// signals come from the event loop, as a real reply's do.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ContentAccessDenied, u"The application does not fetch this address."_s);
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(ContentAccessDenied);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class GuardedNetworkAccessManager final : public QNetworkAccessManager
{
public:
    GuardedNetworkAccessManager(QStringList ownFolders, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_ownFolders(std::move(ownFolders))
    { }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        if (QmlNetworkPolicy::allows(request.url(), m_ownFolders))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        // The scheme and host only: a refused address may carry anything in its path or query.
        qCWarning(lcCorvaneQmlNetwork).noquote() << u"refused a request of the window to %1:%2"_s.arg(
            request.url().scheme(), request.url().host().isEmpty() ? QString() : u"//"_s + request.url().host());
        return new RefusedReply(operation, request, this);
    }

private:
    const QStringList m_ownFolders;
};

class GuardedFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    // Called on the engine's threads; what it reads does not change.
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new GuardedNetworkAccessManager(QmlNetworkPolicy::ownFolders(), parent);
    }
};

} // namespace

bool QmlNetworkPolicy::allows(const QUrl &url, const QStringList &ownFolders)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "qrc"_L1 || scheme == "data"_L1)
        return true;
    if (scheme != "file"_L1 || !url.host().isEmpty())
        return false;
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    return std::ranges::any_of(ownFolders, [&path](const QString &folder) {
        return !folder.isEmpty() && (path == folder || path.startsWith(folder + u'/'));
    });
}

QStringList QmlNetworkPolicy::ownFolders()
{
    QStringList folders;
    for (const QString &folder : { QCoreApplication::applicationDirPath(), AppPaths::dataDirectory() }) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != u"/"_s)
            folders.append(canonical);
    }
    return folders;
}

void QmlNetworkPolicy::install(QQmlEngine &engine)
{
    static GuardedFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

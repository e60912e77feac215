#include "platform/store_file_status.h"

#include "model/logging_category.h"
#include "platform/detail/application_thread.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

using namespace Qt::StringLiterals;

// Saves of the application's files that failed, and their recovery.
CORVANE_LOGGING_CATEGORY(lcStoreFile, "StoreFile", "CORVANE_PLATFORM_DEBUG")

namespace {

// Hands a signal to the status's thread while the application runs. A save can still end while the
// application object is being destroyed (the writers' last saves run as the process exits), and a
// posted event then races with the removal of the thread's event dispatcher: no one is left to tell.
template <typename Emit> void announce(StoreFileStatus *status, Emit emit)
{
    if (QCoreApplication::instance() && !QCoreApplication::closingDown())
        QMetaObject::invokeMethod(status, std::move(emit), Qt::QueuedConnection);
}

} // namespace

StoreFileStatus &StoreFileStatus::instance()
{
    static StoreFileStatus *status = onApplicationThread(new StoreFileStatus);
    return *status;
}

void StoreFileStatus::noteSaved(const QString &path)
{
    {
        const QMutexLocker locker(&m_lock);
        if (!m_failing.remove(path))
            return;
    }
    qCInfo(lcStoreFile).noquote() << "saved" << path << "again";
    announce(this, [this, path] { Q_EMIT saveRecovered(path); });
}

void StoreFileStatus::noteFailed(const StoreFileFailure &failure)
{
    noteFailed(failure, userMessage(failure));
}

void StoreFileStatus::noteFailed(const StoreFileFailure &failure, const QString &message, const QString &topic)
{
    {
        const QMutexLocker locker(&m_lock);
        QSet<QString> &told = m_failing[failure.path];
        if (told.contains(topic)) {
            qCDebug(lcStoreFile).noquote() << "still cannot save" << failure.path << topic << failure.reason;
            return;
        }
        told.insert(topic);
    }
    qCWarning(lcStoreFile).noquote() << message << u"("_s + failure.path + u")"_s;
    announce(this, [this, path = failure.path, message] { Q_EMIT saveFailed(path, message); });
}

QSet<QString> StoreFileStatus::failingPaths() const
{
    const QMutexLocker locker(&m_lock);
    const QList<QString> paths = m_failing.keys();
    return QSet<QString>(paths.begin(), paths.end());
}

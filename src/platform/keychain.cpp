#include "platform/keychain.h"

#include "model/logging_category.h"

#include <QMetaObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcKeychain, "Keychain", "CORVANE_PLATFORM_DEBUG")

// The thread every keychain job is created, started and finished on. qtkeychain queues its jobs in a
// singleton that lives on the thread of the first job and finishes each job through queued calls on
// that thread; were that a run's thread, every later job would wait forever once the run ended.
class KeychainThread
{
public:
    KeychainThread()
    {
        m_thread.setObjectName(u"corvane-keychain"_s);
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    ~KeychainThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    QObject *context() { return &m_context; }

private:
    QThread m_thread;
    QObject m_context;
};

Q_GLOBAL_STATIC(KeychainThread, keychainThread)

struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

Keychain::KeychainError keychainError(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::EntryNotFound:
        return Keychain::KeychainError::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Keychain::KeychainError::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Keychain::KeychainError::NoBackend;
    case QKeychain::NoError:
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return Keychain::KeychainError::Failed;
}

// Makes a job for one item on the keychain thread, runs it there and waits here for its outcome: the
// item's text for a read. A job that outlives the time limit still finishes on the keychain thread
// and deletes itself. Failures other than a missing item are logged, with the item's names only.
template <typename Job, typename Configure>
std::expected<QString, Keychain::KeychainError> runItemJob(const char *operation, const QString &service,
    const QString &account, std::chrono::milliseconds timeout, Configure configure)
{
    auto promise = std::make_shared<std::promise<JobOutcome>>();
    std::future<JobOutcome> future = promise->get_future();
    QMetaObject::invokeMethod(keychainThread()->context(), [service, account, configure, promise] {
        auto *job = new Job(service);
        job->setKey(account);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        configure(job);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
            JobOutcome result{ finished->error(), finished->errorString(), {} };
            if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
                read && result.error == QKeychain::NoError)
                result.text = read->textData();
            promise->set_value(std::move(result));
        });
        job->start();
    });
    if (future.wait_for(timeout) != std::future_status::ready) {
        qCWarning(lcKeychain) << operation << "of" << service << account << "timed out";
        return std::unexpected(Keychain::KeychainError::TimedOut);
    }
    JobOutcome outcome = future.get();
    if (outcome.error == QKeychain::NoError)
        return std::move(outcome.text);
    if (outcome.error != QKeychain::EntryNotFound)
        qCWarning(lcKeychain) << operation << "of" << service << account << "failed:" << outcome.errorString;
    return std::unexpected(keychainError(outcome.error));
}

} // namespace

namespace Keychain {

QString userMessage(KeychainError error)
{
    switch (error) {
    case KeychainError::NotFound:
        return u"The keychain holds no such item."_s;
    case KeychainError::AccessDenied:
        return u"Access to the keychain was denied."_s;
    case KeychainError::NoBackend:
        return u"No keychain service is available; start a Secret Service such as GNOME Keyring."_s;
    case KeychainError::TimedOut:
        return u"The keychain did not answer in time."_s;
    case KeychainError::Failed:
        return u"The keychain could not complete the request."_s;
    }
    return {};
}

std::expected<QString, KeychainError> readPassword(
    const QString &service, const QString &account, std::chrono::milliseconds timeout)
{
    return runItemJob<QKeychain::ReadPasswordJob>("reading", service, account, timeout, [](auto *) {});
}

std::expected<void, KeychainError> writePassword(
    const QString &service, const QString &account, const QString &value, std::chrono::milliseconds timeout)
{
    const auto written = runItemJob<QKeychain::WritePasswordJob>(
        "writing", service, account, timeout, [value](QKeychain::WritePasswordJob *job) { job->setTextData(value); });
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<void, KeychainError> deletePassword(
    const QString &service, const QString &account, std::chrono::milliseconds timeout)
{
    const auto deleted = runItemJob<QKeychain::DeletePasswordJob>("deleting", service, account, timeout, [](auto *) {});
    if (!deleted && deleted.error() != KeychainError::NotFound)
        return std::unexpected(deleted.error());
    return {};
}

} // namespace Keychain

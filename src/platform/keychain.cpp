#include "platform/keychain.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "Keychain", QtInfoMsg)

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

// Makes the job on the keychain thread, runs it there and waits here for its outcome. A job that
// outlives the time limit still finishes on the keychain thread and deletes itself.
template <typename MakeJob>
std::expected<JobOutcome, Keychain::KeychainError> runJob(MakeJob makeJob, std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<std::promise<JobOutcome>>();
    std::future<JobOutcome> outcome = promise->get_future();
    QMetaObject::invokeMethod(keychainThread()->context(), [makeJob = std::move(makeJob), promise] {
        QKeychain::Job *job = makeJob();
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *finished) {
            JobOutcome result{ finished->error(), finished->errorString(), {} };
            if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
                read && result.error == QKeychain::NoError)
                result.text = read->textData();
            promise->set_value(std::move(result));
        });
        job->start();
    });
    if (outcome.wait_for(timeout) != std::future_status::ready)
        return std::unexpected(Keychain::KeychainError::TimedOut);
    return outcome.get();
}

void warnFailure(const char *operation, const QString &service, const QString &account, const JobOutcome &outcome)
{
    qCWarning(lcKeychain) << operation << "of" << service << account << "failed:" << outcome.errorString;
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
    const auto outcome = runJob(
        [service, account] {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(account);
            return job;
        },
        timeout);
    if (!outcome)
        return std::unexpected(outcome.error());
    if (outcome->error != QKeychain::NoError) {
        if (outcome->error != QKeychain::EntryNotFound)
            warnFailure("reading", service, account, *outcome);
        return std::unexpected(keychainError(outcome->error));
    }
    return outcome->text;
}

std::expected<void, KeychainError> writePassword(
    const QString &service, const QString &account, const QString &value, std::chrono::milliseconds timeout)
{
    const auto outcome = runJob(
        [service, account, value] {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(account);
            job->setTextData(value);
            return job;
        },
        timeout);
    if (!outcome)
        return std::unexpected(outcome.error());
    if (outcome->error != QKeychain::NoError) {
        warnFailure("writing", service, account, *outcome);
        return std::unexpected(keychainError(outcome->error));
    }
    return {};
}

std::expected<void, KeychainError> deletePassword(
    const QString &service, const QString &account, std::chrono::milliseconds timeout)
{
    const auto outcome = runJob(
        [service, account] {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            return job;
        },
        timeout);
    if (!outcome)
        return std::unexpected(outcome.error());
    if (outcome->error != QKeychain::NoError && outcome->error != QKeychain::EntryNotFound) {
        warnFailure("deleting", service, account, *outcome);
        return std::unexpected(keychainError(outcome->error));
    }
    return {};
}

} // namespace Keychain

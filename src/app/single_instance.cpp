#include "app/single_instance.h"

#include "model/logging_category.h"
#include "platform/private_files.h"
#include "platform/quit_signals.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance", "CORVANE_APP_DEBUG")

namespace {

const QString objectPath = u"/org/qel/Corvane/Instance"_s;
const QString interfaceName = u"org.qel.Corvane.Instance"_s;
const QString quittingError = u"org.qel.Corvane.Instance.Error.Quitting"_s;

constexpr auto pollInterval = std::chrono::milliseconds(50);
// An instance answers a hand-over from its event loop; one that is busy for longer is not waited
// for, and the launch goes on waiting for the lock.
constexpr int activateTimeoutMs = 5'000;

bool tryLock(int fd)
{
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    return locked == 0;
}

// Waits for the lock held by another instance, handing the arguments to that instance once it is on
// the bus. Each owner of the bus name is asked once: an instance that refuses (it quits) or does not
// answer is not asked again, but one that starts meanwhile (a launch that won the lock first) is.
struct LockWait {
    enum class Outcome { Locked, HandedOver, TimedOut };
    Outcome outcome = Outcome::TimedOut;
    QString failure; // why it timed out, for the refusal message
};

LockWait waitForLockOrHandOver(int fd, const QString &dataFolder, const QStringList &arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = SingleInstance::busName(dataFolder);
    QSet<QString> askedOwners;
    QString failure = bus.isConnected() ? u"it is not on the session bus"_s : u"no session bus"_s;
    const auto deadline = std::chrono::steady_clock::now() + SingleInstance::lockWait;
    for (;;) {
        if (tryLock(fd))
            return { LockWait::Outcome::Locked, {} };
        if (bus.isConnected()) {
            const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
            if (owner.isValid() && !askedOwners.contains(owner.value())) {
                askedOwners.insert(owner.value());
                QDBusMessage call
                    = QDBusMessage::createMethodCall(owner.value(), objectPath, interfaceName, u"Activate"_s);
                call << arguments;
                const QDBusMessage reply = bus.call(call, QDBus::Block, activateTimeoutMs);
                if (reply.type() == QDBusMessage::ReplyMessage)
                    return { LockWait::Outcome::HandedOver, {} };
                if (reply.errorName() == quittingError) {
                    failure = u"it did not end after it started to quit"_s;
                    qCInfo(lcSingleInstance) << "the running instance is quitting: waiting for it to end";
                } else {
                    failure = u"it did not answer: "_s + reply.errorMessage();
                    qCWarning(lcSingleInstance).noquote()
                        << "the running instance did not answer:" << reply.errorMessage();
                }
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            return { LockWait::Outcome::TimedOut, failure };
        std::this_thread::sleep_for(pollInterval);
    }
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, int lockFd)
    : m_dataFolder(std::move(dataFolder))
    , m_lockFd(lockFd)
{ }

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::busName(const QString &dataFolder)
{
    const QByteArray hash = QCryptographicHash::hash(
        QFile::encodeName(QDir::cleanPath(QDir(dataFolder).absolutePath())), QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    return u"org.qel.Corvane.Instance.d"_s + QString::fromLatin1(hash);
}

QString SingleInstance::refusalMessage(const QString &dataFolder, const QString &reason)
{
    return u"Corvane is already running with the data folder %1, and it could not be asked to come "
           "forward (%2). Only one Corvane can use a data folder at a time: switch to the "
           "running one, or quit it first."_s.arg(QDir::toNativeSeparators(dataFolder), reason);
}

std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> SingleInstance::claim(
    const QString &dataFolder, const QStringList &arguments)
{
    PrivateFiles::makeFolder(dataFolder);
    const QByteArray lockPath = QFile::encodeName(dataFolder + u"/.instance.lock"_s);
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder that cannot hold the lock cannot hold the stores either: the start goes on and
        // the stores tell of their failures.
        qCWarning(lcSingleInstance).noquote()
            << "cannot open the instance lock" << QString::fromLocal8Bit(lockPath) << std::strerror(errno);
        return { Outcome::First, nullptr };
    }
    if (tryLock(fd))
        return { Outcome::First, std::unique_ptr<SingleInstance>(new SingleInstance(dataFolder, fd)) };

    LockWait waited;
    {
        std::unique_ptr<QCoreApplication> application;
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "corvane";
            static char *argv[] = { name, nullptr };
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        waited = waitForLockOrHandOver(fd, dataFolder, arguments);
    }
    switch (waited.outcome) {
    case LockWait::Outcome::Locked:
        qCInfo(lcSingleInstance) << "the instance that ran over this data folder has ended: starting";
        return { Outcome::First, std::unique_ptr<SingleInstance>(new SingleInstance(dataFolder, fd)) };
    case LockWait::Outcome::HandedOver:
        ::close(fd);
        std::fprintf(stderr, "%s\n",
            qPrintable(u"Corvane is already running with the data folder %1; its window was brought forward."_s.arg(
                QDir::toNativeSeparators(dataFolder))));
        return { Outcome::HandedOver, nullptr };
    case LockWait::Outcome::TimedOut:
        break;
    }
    ::close(fd);
    std::fprintf(stderr, "%s\n", qPrintable(refusalMessage(dataFolder, waited.failure)));
    return { Outcome::Refused, nullptr };
}

bool SingleInstance::offerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()
        || !bus.registerObject(objectPath, interfaceName, this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcSingleInstance) << "no session bus: a second launch over this data folder is refused";
        return false;
    }
    if (!bus.registerService(busName(m_dataFolder))) {
        qCWarning(lcSingleInstance).noquote()
            << "cannot take the bus name" << busName(m_dataFolder) << ":" << bus.lastError().message();
        return false;
    }
    m_offered = true;
    // A quit gives the name up before the quit's own work (ending children, writing saves), which
    // holds the lock a while longer: a launch meanwhile waits for the lock instead of handing its
    // arguments to an instance that is going.
    connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstance::withdrawFromSessionBus);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::lastWindowClosed, this, [this] {
            if (QGuiApplication::quitOnLastWindowClosed())
                withdrawFromSessionBus();
        });
    }
    return true;
}

void SingleInstance::withdrawFromSessionBus()
{
    if (m_withdrawn)
        return;
    m_withdrawn = true;
    if (!m_offered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.unregisterService(busName(m_dataFolder)))
        qCWarning(lcSingleInstance).noquote() << "cannot give up the bus name:" << bus.lastError().message();
    bus.unregisterObject(objectPath);
    qCInfo(lcSingleInstance) << "quitting: later launches wait for this instance to end";
}

void SingleInstance::Activate(const QStringList &arguments)
{
    if (m_withdrawn || QuitSignals::quitRequested()) {
        if (calledFromDBus())
            sendErrorReply(quittingError, u"This Corvane is quitting."_s);
        return;
    }
    qCInfo(lcSingleInstance).noquote() << "a second launch asked this instance to come forward" << arguments;
    Q_EMIT activationRequested(arguments);
}

#include "app/single_instance.h"

#include "model/logging_category.h"
#include "platform/private_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>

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

// The first instance offers itself on the bus right after it took the lock; a launch that finds the
// lock held while that instance is still starting waits this long for its name.
constexpr auto busNameWait = std::chrono::seconds(5);

bool handOver(const QString &dataFolder, const QStringList &arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString name = SingleInstance::busName(dataFolder);
    const auto deadline = std::chrono::steady_clock::now() + busNameWait;
    while (!bus.interface()->isServiceRegistered(name).value()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(name, objectPath, interfaceName, u"Activate"_s);
    call << arguments;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcSingleInstance).noquote() << "the running instance did not answer:" << reply.errorMessage();
        return false;
    }
    return true;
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

QString SingleInstance::refusalMessage(const QString &dataFolder)
{
    return u"Corvane is already running with the data folder %1, and it could not be asked to come "
           "forward (no session bus). Only one Corvane can use a data folder at a time: switch to the "
           "running one, or quit it first."_s.arg(QDir::toNativeSeparators(dataFolder));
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
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (locked == 0)
        return { Outcome::First, std::unique_ptr<SingleInstance>(new SingleInstance(dataFolder, fd)) };
    ::close(fd);

    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "corvane";
        static char *argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (handOver(dataFolder, arguments)) {
        std::fprintf(stderr, "%s\n",
            qPrintable(u"Corvane is already running with the data folder %1; its window was brought forward."_s.arg(
                QDir::toNativeSeparators(dataFolder))));
        return { Outcome::HandedOver, nullptr };
    }
    std::fprintf(stderr, "%s\n", qPrintable(refusalMessage(dataFolder)));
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
    return true;
}

void SingleInstance::Activate(const QStringList &arguments)
{
    qCInfo(lcSingleInstance).noquote() << "a second launch asked this instance to come forward" << arguments;
    Q_EMIT activationRequested(arguments);
}

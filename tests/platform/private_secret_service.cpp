#include "private_secret_service.h"

#include "test_environment.h"
#include "wait_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView keyringPassword = "corvane-test-keyring";
constexpr int startTimeoutMs = 15000;

// GLib's shared session-bus connection (libsecret's) raises SIGTERM in its process when the bus
// goes away, unless told otherwise; the private bus is stopped while this process still runs.
void keepProcessWhenGLibBusCloses()
{
    // libsecret is loaded privately (RTLD_LOCAL), so look GIO up by name, only if it is loaded.
    void *gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gio)
        return; // GIO was never loaded, so there is no such connection.
    using BusGet = void *(*)(int, void *, void **);
    using SetExitOnClose = void (*)(void *, int);
    using Unref = void (*)(void *);
    const auto busGet = reinterpret_cast<BusGet>(dlsym(gio, "g_bus_get_sync"));
    const auto setExitOnClose = reinterpret_cast<SetExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
    const auto unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
    constexpr int sessionBus = 2; // G_BUS_TYPE_SESSION
    if (busGet && setExitOnClose && unref) {
        if (void *connection = busGet(sessionBus, nullptr, nullptr)) {
            setExitOnClose(connection, 0);
            unref(connection);
        }
    }
    dlclose(gio);
}

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

PrivateSecretService *g_service = nullptr;

// Stops the service after the last test, while the application object still exists.
class StopAtEnd : public testing::Environment
{
public:
    void TearDown() override
    {
        if (g_service)
            g_service->stop();
    }
};

[[maybe_unused]] const testing::Environment *const g_stopAtEnd = testing::AddGlobalTestEnvironment(new StopAtEnd);

} // namespace

PrivateSecretService &PrivateSecretService::shared()
{
    if (!g_service) {
        g_service = new PrivateSecretService;
        g_service->start();
    }
    return *g_service;
}

PrivateSecretService::PrivateSecretService() = default;

PrivateSecretService::~PrivateSecretService()
{
    stop();
}

void PrivateSecretService::start()
{
    if (!m_root.isValid()) {
        m_error = u"cannot make a temporary folder"_s;
        return;
    }
    const QString root = m_root.path();
    const QString runtime = root + u"/run"_s;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + u"/data"_s);
    const QString config = root + u"/bus.conf"_s;
    if (QFile file(config);
        !file.open(QIODevice::WriteOnly) || file.write(TestEnvironment::privateBusConfiguration(runtime)) < 0) {
        m_error = u"cannot write the bus configuration"_s;
        return;
    }

    m_bus.setProgram(u"dbus-daemon"_s);
    m_bus.setArguments({ u"--config-file="_s + config, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    m_bus.start();
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!m_bus.canReadLine() && m_bus.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_bus.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_busAddress.isEmpty()) {
        m_error = u"dbus-daemon did not start: "_s + QString::fromUtf8(m_bus.readAllStandardError());
        return;
    }

    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
    environment.insert(u"HOME"_s, root);
    environment.insert(u"XDG_DATA_HOME"_s, root + u"/data"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProgram(u"gnome-keyring-daemon"_s);
    m_keyring.setArguments({ u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s });
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.start();
    if (!m_keyring.waitForStarted(startTimeoutMs)) {
        m_error = u"gnome-keyring-daemon did not start: "_s + m_keyring.errorString();
        return;
    }
    // The daemon reads the password up to the end of its input.
    m_keyring.write(keyringPassword.data(), keyringPassword.size());
    m_keyring.waitForBytesWritten(startTimeoutMs);
    m_keyring.closeWriteChannel();

    // Ready once the daemon owns the Secret Service name on the private bus.
    bool registered = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, u"corvane-test-secret-service"_s);
        const auto isRegistered
            = [&] { return bus.isConnected() && bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s); };
        waitUntil([&] { return isRegistered() || !bus.isConnected() || m_keyring.state() != QProcess::Running; },
            std::chrono::milliseconds(deadline.remainingTime()));
        registered = isRegistered();
    }
    QDBusConnection::disconnectFromBus(u"corvane-test-secret-service"_s);
    if (!registered) {
        m_error = u"gnome-keyring-daemon did not register the Secret Service: "_s
            + QString::fromUtf8(m_keyring.readAllStandardError());
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
}

void PrivateSecretService::stop()
{
    keepProcessWhenGLibBusCloses();
    endProcess(m_keyring);
    endProcess(m_bus);
}

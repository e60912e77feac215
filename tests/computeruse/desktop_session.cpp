#include "desktop_session.h"

#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto startTimeout = std::chrono::seconds(30);

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

QByteArray DesktopSession::firstLine(QProcess &process)
{
    QByteArray line;
    waitUntil(
        [&] {
            process.waitForReadyRead(50);
            if (!process.canReadLine())
                return process.state() == QProcess::NotRunning;
            line = process.readLine().trimmed();
            return true;
        },
        startTimeout);
    return line;
}

DesktopSession::DesktopSession()
{
    m_xvfb.start(u"Xvfb"_s,
        { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s, u"+extension"_s,
            u"Composite"_s, u"-noreset"_s });
    const QByteArray display = firstLine(m_xvfb);
    if (display.isEmpty()) {
        m_failure = u"Xvfb did not start"_s;
        return;
    }
    m_display = u':' + QString::fromLatin1(display);

    m_bus.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--print-address=1"_s });
    const QByteArray address = firstLine(m_bus);
    if (address.isEmpty()) {
        m_failure = u"dbus-daemon did not start"_s;
        return;
    }

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"DISPLAY"_s, m_display);
    m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromLatin1(address));
    m_environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    m_environment.remove(u"AT_SPI_BUS_ADDRESS"_s);
    const QString runtime = QDir::homePath() + u"/runtime"_s;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    m_environment.remove(u"WAYLAND_DISPLAY"_s);

    m_accessibilityBus.setProcessEnvironment(m_environment);
    m_accessibilityBus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_accessibilityBus.start(u"/usr/libexec/at-spi-bus-launcher"_s, { u"--launch-immediately"_s });
    // The registry comes up on the first question; list-apps answers once it is there.
    if (!waitUntil([&] { return helper({ u"list-apps"_s }).status == 0; }, startTimeout))
        m_failure = u"the accessibility bus did not come up"_s;
}

DesktopSession::~DesktopSession()
{
    for (const std::unique_ptr<Fixture> &fixture : m_fixtures)
        stop(fixture->m_process);
    stop(m_accessibilityBus);
    stop(m_bus);
    stop(m_xvfb);
}

DesktopSession::Answer DesktopSession::run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &extra, const QByteArray &input) const
{
    QProcess process;
    QProcessEnvironment environment = m_environment;
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60'000);
    Answer answer;
    answer.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.output = process.readAllStandardOutput();
    answer.json = QJsonDocument::fromJson(answer.output).object();
    return answer;
}

DesktopSession::Answer DesktopSession::helper(
    const QStringList &arguments, const QProcessEnvironment &extra, const QByteArray &input) const
{
    return run(QStringLiteral(CORVANE_COMPUTER_USE_HELPER), arguments, extra, input);
}

DesktopSession::Answer DesktopSession::application(const QStringList &arguments) const
{
    return run(QStringLiteral(CORVANE_ENTRY_PROBE), arguments, {});
}

QList<QByteArray> DesktopSession::serve(const QList<std::pair<QString, QJsonObject>> &calls, const QString &helper,
    const QString &runtime, const QProcessEnvironment &extra) const
{
    QProcess server;
    QProcessEnvironment environment = m_environment;
    environment.insert(u"CORVANE_COMPUTER_USE_HELPER_EXE"_s, helper);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    environment.insert(extra);
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(u"python3"_s, { QStringLiteral(CORVANE_MCP_SCRIPT) });
    for (qsizetype id = 0; id < calls.size(); ++id) {
        const QJsonObject params{ { u"name"_s, calls.at(id).first }, { u"arguments"_s, calls.at(id).second } };
        server.write(QJsonDocument(QJsonObject{ { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, id },
                                       { u"method"_s, u"tools/call"_s }, { u"params"_s, params } })
                         .toJson(QJsonDocument::Compact)
            + '\n');
    }
    server.closeWriteChannel();
    server.waitForFinished(180'000);
    return server.readAllStandardOutput().trimmed().split('\n');
}

bool DesktopSession::waitForApp(qint64 pid) const
{
    return waitUntil(
        [&] {
            const QJsonArray apps = helper({ u"list-apps"_s }).json.value(u"apps"_s).toArray();
            return std::any_of(apps.begin(), apps.end(),
                [&](const QJsonValue &app) { return app.toObject().value(u"pid"_s).toInteger() == pid; });
        },
        startTimeout);
}

DesktopSession::Fixture *DesktopSession::startFixture(const QStringList &arguments)
{
    return start(QStringLiteral(CORVANE_COMPUTER_USE_FIXTURE), arguments);
}

DesktopSession::Fixture *DesktopSession::startGtkFixture(const QStringList &arguments)
{
    return start(QStringLiteral(CORVANE_GTK_FIXTURE), arguments);
}

DesktopSession::Fixture *DesktopSession::startProgram(const QString &program, const QStringList &arguments)
{
    return start(program, arguments);
}

qint64 DesktopSession::registryPid() const
{
    // Started for this session's bus, which its environment names.
    const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=" + m_environment.value(u"DBUS_SESSION_BUS_ADDRESS"_s).toUtf8();
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile command(u"/proc/"_s + entry + u"/comm"_s);
        QFile environment(u"/proc/"_s + entry + u"/environ"_s);
        if (command.open(QIODevice::ReadOnly) && command.readAll().trimmed() == "at-spi2-registr"
            && environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(bus))
            return pid;
    }
    return 0;
}

DesktopSession::Fixture *DesktopSession::start(const QString &program, const QStringList &arguments)
{
    auto fixture = std::make_unique<Fixture>();
    fixture->m_process.setProcessEnvironment(m_environment);
    fixture->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fixture->m_process.start(program, arguments);
    if (!fixture->m_process.waitForStarted()
        || !fixture->waitForEvent([](const QJsonObject &event) { return event.value(u"event"_s) == u"shown"_s; }))
        return nullptr;
    if (!waitForApp(fixture->pid()))
        return nullptr;
    m_fixtures.push_back(std::move(fixture));
    return m_fixtures.back().get();
}

QImage DesktopSession::screen(const QRect &area) const
{
    Display *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return {};
    QImage copy;
    if (XImage *image = XGetImage(display, DefaultRootWindow(display), area.x(), area.y(), unsigned(area.width()),
            unsigned(area.height()), AllPlanes, ZPixmap)) {
        copy = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x)
                copy.setPixel(x, y, QRgb(XGetPixel(image, x, y)) | 0xff000000);
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return copy;
}

bool DesktopSession::clickWithPointer(QPoint point) const
{
    Display *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return false;
    const bool done = XTestFakeMotionEvent(display, -1, point.x(), point.y(), 0)
        && XTestFakeButtonEvent(display, 1, True, 0) && XTestFakeButtonEvent(display, 1, False, 20);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

QPoint DesktopSession::pointer() const
{
    Display *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return {};
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    XCloseDisplay(display);
    return { x, y };
}

bool DesktopSession::focusWindowOf(qint64 pid) const
{
    Display *display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display)
        return false;
    const Atom pidProperty = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    bool focused = false;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !focused; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (XGetWindowProperty(
                display, children[i], pidProperty, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data)
                == Success
            && data) {
            if (items == 1 && *reinterpret_cast<unsigned long *>(data) == static_cast<unsigned long>(pid)) {
                XSetInputFocus(display, children[i], RevertToParent, CurrentTime);
                focused = true;
            }
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    XSync(display, False);
    XCloseDisplay(display);
    return focused;
}

void DesktopSession::Fixture::readEvents()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_events.append(QJsonDocument::fromJson(m_pending.left(end)).object());
        m_pending.remove(0, end + 1);
    }
}

std::optional<QJsonObject> DesktopSession::Fixture::waitForEvent(
    const std::function<bool(const QJsonObject &)> &matches)
{
    std::optional<QJsonObject> found;
    waitUntil(
        [&] {
            m_process.waitForReadyRead(20);
            readEvents();
            for (const QJsonObject &event : std::as_const(m_events))
                if (matches(event)) {
                    found = event;
                    return true;
                }
            return m_process.state() == QProcess::NotRunning;
        },
        startTimeout);
    return found;
}

QList<QJsonObject> DesktopSession::Fixture::events()
{
    m_process.waitForReadyRead(0);
    readEvents();
    return m_events;
}

#include "accessibility_tree.h"

#include "wait_until.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QQueue>

using namespace Qt::StringLiterals;

namespace AccessibilityTree {

namespace {

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;

struct Reference {
    QString service;
    QString path;
};

// A call on the bus, answered while the event loop runs.
QDBusMessage call(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
    const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = bus.asyncCall(message, 5000);
    waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(6));
    return pending.reply();
}

QList<Reference> children(QDBusConnection &bus, const Reference &of)
{
    const QDBusMessage reply = call(bus, of.service, of.path, accessibleInterface, u"GetChildren"_s);
    QList<Reference> list;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return list;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Reference child;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> child.service >> path;
        argument.endStructure();
        child.path = path.path();
        list.append(child);
    }
    argument.endArray();
    return list;
}

QString property(QDBusConnection &bus, const Reference &of, const QString &name)
{
    const QDBusMessage reply
        = call(bus, of.service, of.path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, { accessibleInterface, name });
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString stringReply(QDBusConnection &bus, const Reference &of, const QString &interface, const QString &method,
    const QVariantList &arguments = {})
{
    const QDBusMessage reply = call(bus, of.service, of.path, interface, method, arguments);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

// GetExtents in screen coordinates (coordinate type 0): a structure of x, y, width and height.
QRect extents(QDBusConnection &bus, const Reference &of)
{
    const QDBusMessage reply
        = call(bus, of.service, of.path, u"org.a11y.atspi.Component"_s, u"GetExtents"_s, { quint32(0) });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

std::optional<QDBusConnection> accessibilityBus()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return std::nullopt;
    const auto address
        = [&] { return call(session, u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s); };
    QDBusMessage reply = address();
    // In the test session the accessibility bus is promised, and a loaded machine can refuse its
    // first activation: it is asked again for a while before a test takes it as missing.
    const auto answered = [&] { return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty(); };
    if (!answered() && qEnvironmentVariable("CORVANE_TEST_SESSION") == "1"_L1)
        waitUntil([&] { return answered() || (reply = address(), answered()); }, std::chrono::seconds(30));
    if (!answered())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), u"atspi-walker"_s);
    return bus.isConnected() ? std::optional(bus) : std::nullopt;
}

// Whether an application on the bus is this process: every test process of a run shares one
// accessibility bus, and all of them carry the same application name.
bool isThisProcess(QDBusConnection &bus, const Reference &application)
{
    const QDBusMessage reply = call(bus, u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
        u"org.freedesktop.DBus"_s, u"GetConnectionUnixProcessID"_s, { application.service });
    return !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toLongLong() == QCoreApplication::applicationPid();
}

} // namespace

bool accessibilityBusAvailable()
{
    return accessibilityBus().has_value();
}

QStringList applicationNames()
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    QStringList names;
    if (!bus)
        return names;
    for (const Reference &application :
        children(*bus, { u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s }))
        names.append(property(*bus, application, u"Name"_s));
    return names;
}

QList<Node> applicationNodes(const QString &applicationName, qsizetype limit)
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return {};
    const Reference desktop{ u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s };
    QQueue<Reference> queue;
    for (const Reference &application : children(*bus, desktop)) {
        // The bus tells whose an application is at once; the other test processes are asked
        // nothing, since one that is busy or ending would keep each call waiting its time-out.
        if (isThisProcess(*bus, application) && property(*bus, application, u"Name"_s) == applicationName)
            queue.enqueue(application);
    }
    QList<Node> nodes;
    while (!queue.isEmpty() && nodes.size() < limit) {
        const Reference reference = queue.dequeue();
        Node node;
        node.role = stringReply(*bus, reference, accessibleInterface, u"GetRoleName"_s);
        node.name = property(*bus, reference, u"Name"_s);
        const QDBusMessage interfaces
            = call(*bus, reference.service, reference.path, accessibleInterface, u"GetInterfaces"_s);
        const QStringList offered
            = interfaces.arguments().isEmpty() ? QStringList() : interfaces.arguments().constFirst().toStringList();
        if (offered.contains(u"org.a11y.atspi.Text"_s))
            node.text = stringReply(*bus, reference, u"org.a11y.atspi.Text"_s, u"GetText"_s, { 0, -1 });
        if (offered.contains(u"org.a11y.atspi.Component"_s))
            node.extents = extents(*bus, reference);
        nodes.append(node);
        for (const Reference &child : children(*bus, reference))
            queue.enqueue(child);
    }
    return nodes;
}

} // namespace AccessibilityTree

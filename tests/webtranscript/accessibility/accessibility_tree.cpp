#include "accessibility_tree.h"

#include "wait_until.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace AccessibilityTree {

namespace {

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;

struct Reference {
    QString service;
    QString path;
};

QDBusMessage question(
    const Reference &to, const QString &interface, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(to.service, to.path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage nameQuestion(const Reference &of)
{
    return question(of, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, { accessibleInterface, u"Name"_s });
}

// Calls on the bus sent together, answered while the event loop runs (this process answers for its
// own part of the tree). An answer not come within the time-out is an error message.
QList<QDBusMessage> callAll(QDBusConnection &bus, const QList<QDBusMessage> &messages)
{
    QList<QDBusMessage> replies;
    // A share at a time, well within what the bus lets one connection have awaiting answers.
    constexpr qsizetype share = 1000;
    for (qsizetype from = 0; from < messages.size(); from += share) {
        QList<QDBusPendingCall> pending;
        for (qsizetype i = from; i < std::min(messages.size(), from + share); ++i)
            pending.append(bus.asyncCall(messages[i], 5000));
        waitUntil([&] { return std::ranges::all_of(pending, &QDBusPendingCall::isFinished); }, std::chrono::seconds(6));
        for (const QDBusPendingCall &call : std::as_const(pending))
            replies.append(call.reply());
    }
    return replies;
}

QDBusMessage call(QDBusConnection &bus, const QDBusMessage &message)
{
    return callAll(bus, { message }).constFirst();
}

QString firstString(const QDBusMessage &reply)
{
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

QString variantString(const QDBusMessage &reply)
{
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// The children of a GetChildren answer.
QList<Reference> references(const QDBusMessage &reply)
{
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

QList<Reference> children(QDBusConnection &bus, const Reference &of)
{
    return references(call(bus, question(of, accessibleInterface, u"GetChildren"_s)));
}

QString name(QDBusConnection &bus, const Reference &of)
{
    return variantString(call(bus, nameQuestion(of)));
}

// A GetExtents answer in screen coordinates (coordinate type 0): a structure of x, y, width and height.
QRect extents(const QDBusMessage &reply)
{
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

// Whether a GetState answer, two words of state bits, holds "showing" (bit 25 of the first).
bool showing(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    QList<quint32> words;
    argument >> words;
    constexpr quint32 showingBit = 1U << 25;
    return !words.isEmpty() && (words.constFirst() & showingBit) != 0;
}

std::optional<QDBusConnection> accessibilityBus()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return std::nullopt;
    const auto address = [&] {
        return call(session, question({ u"org.a11y.Bus"_s, u"/org/a11y/bus"_s }, u"org.a11y.Bus"_s, u"GetAddress"_s));
    };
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

// Whether an application on the bus is this process: a test run by hand reads the accessibility bus
// of the session it is given, which other processes of the same name can share.
bool isThisProcess(QDBusConnection &bus, const Reference &application)
{
    const QDBusMessage reply = call(bus,
        question({ u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s }, u"org.freedesktop.DBus"_s,
            u"GetConnectionUnixProcessID"_s, { application.service }));
    return !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toLongLong() == QCoreApplication::applicationPid();
}

} // namespace

bool accessibilityBusAvailable()
{
    if (accessibilityBus())
        return true;
    // The test session (scripts/run-tests.sh) promises the bus: a test that goes without it there
    // fails, named, instead of passing as skipped.
    if (qEnvironmentVariable("CORVANE_TEST_SESSION") == "1"_L1)
        ADD_FAILURE() << "the test session's accessibility bus cannot be reached";
    return false;
}

QStringList applicationNames()
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    QStringList names;
    if (!bus)
        return names;
    for (const Reference &application :
        children(*bus, { u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s }))
        names.append(name(*bus, application));
    return names;
}

QList<Node> applicationNodes(const QString &applicationName, qsizetype limit)
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return {};
    const Reference desktop{ u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s };
    QList<Reference> level;
    for (const Reference &application : children(*bus, desktop)) {
        // The bus tells whose an application is at once; other processes are asked nothing, since
        // one that is busy or ending would keep each call waiting its time-out.
        if (isThisProcess(*bus, application) && name(*bus, application) == applicationName)
            level.append(application);
    }
    // Breadth first, a level at a time: every question about a level's nodes goes out at once, so
    // a walk waits for this process to answer once per level rather than once per question (a
    // window holds thousands of nodes, and the answers come from this very thread).
    QList<Node> nodes;
    while (!level.isEmpty() && nodes.size() < limit) {
        level.resize(std::min(level.size(), limit - nodes.size()));
        QList<QDBusMessage> questions;
        for (const Reference &reference : std::as_const(level)) {
            questions.append(question(reference, accessibleInterface, u"GetRoleName"_s));
            questions.append(nameQuestion(reference));
            questions.append(question(reference, accessibleInterface, u"GetInterfaces"_s));
            questions.append(question(reference, accessibleInterface, u"GetChildren"_s));
            questions.append(question(reference, accessibleInterface, u"GetState"_s));
        }
        const QList<QDBusMessage> answers = callAll(*bus, questions);
        QList<QDBusMessage> details;
        QList<std::pair<qsizetype, bool>> detailOf; // the node, and whether the answer is its text
        QList<Reference> next;
        for (qsizetype i = 0; i < level.size(); ++i) {
            const QDBusMessage *answer = &answers[i * 5];
            Node node;
            node.role = firstString(answer[0]);
            node.name = variantString(answer[1]);
            node.showing = showing(answer[4]);
            const QStringList offered
                = answer[2].arguments().isEmpty() ? QStringList() : answer[2].arguments().constFirst().toStringList();
            if (offered.contains(u"org.a11y.atspi.Text"_s)) {
                details.append(question(level[i], u"org.a11y.atspi.Text"_s, u"GetText"_s, { 0, -1 }));
                detailOf.append({ nodes.size(), true });
            }
            if (offered.contains(u"org.a11y.atspi.Component"_s)) {
                details.append(question(level[i], u"org.a11y.atspi.Component"_s, u"GetExtents"_s, { quint32(0) }));
                detailOf.append({ nodes.size(), false });
            }
            nodes.append(node);
            next.append(references(answer[3]));
        }
        const QList<QDBusMessage> detailAnswers = callAll(*bus, details);
        for (qsizetype i = 0; i < detailAnswers.size(); ++i) {
            Node &node = nodes[detailOf[i].first];
            if (detailOf[i].second)
                node.text = firstString(detailAnswers[i]);
            else
                node.extents = extents(detailAnswers[i]);
        }
        level = std::move(next);
    }
    return nodes;
}

} // namespace AccessibilityTree

#include "platform/chat_completion_notification_center.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QSettings>

#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A D-Bus daemon of the test's own, on a socket in the scratch home, without service activation
// (so no notification daemon of the machine can answer in place of the test's service). Ended by
// its process id when the test ends.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString folder = TestEnvironment::scratchHome() + u"/bus"_s;
        QDir().mkpath(folder);
        const QString config
            = TestEnvironment::writeFile(folder + u"/bus.conf"_s, TestEnvironment::privateBusConfiguration(folder));
        m_daemon.setProgram(u"dbus-daemon"_s);
        m_daemon.setArguments(
            { u"--config-file="_s + config, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
        m_daemon.start();
        if (!m_daemon.waitForStarted(10'000)) {
            m_error = u"dbus-daemon did not start: "_s + m_daemon.errorString();
            return;
        }
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            m_error = u"dbus-daemon printed no address"_s;
    }

    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate(); // SIGTERM to its pid
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
        }
    }

    QString error() const { return m_error; }

    QDBusConnection connect(const QString &name)
    {
        const QString unique = name + u'-' + QString::number(m_daemon.processId());
        m_connections.append(unique);
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

struct NotifyCall {
    QString applicationName;
    QString identifier;
    QString title;
    QString body;
    bool operator==(const NotifyCall &) const = default;
    friend void PrintTo(const NotifyCall &call, std::ostream *out)
    {
        *out << call.identifier.toStdString() << " | " << call.title.toStdString() << " | " << call.body.toStdString();
    }
};

// The test's own notification service: records each Notify, can refuse the next ones, and reads
// the body as markup unless told not to.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<NotifyCall> calls() const
    {
        const QMutexLocker locker(&m_lock);
        return m_calls;
    }
    void refuseNext(int count) { m_refusals = count; }
    int refused() const { return m_refused; }
    void setReadsMarkup(bool readsMarkup) { m_readsMarkup = readsMarkup; }

public Q_SLOTS:
    QStringList GetCapabilities() const
    {
        return m_readsMarkup ? QStringList{ u"body"_s, u"body-markup"_s } : QStringList{ u"body"_s };
    }
    uint Notify(const QString &applicationName, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &, const QVariantMap &hints, int)
    {
        if (m_refusals > 0) {
            --m_refusals;
            ++m_refused;
            sendErrorReply(QDBusError::AccessDenied, u"notifications are blocked"_s);
            return 0;
        }
        const QMutexLocker locker(&m_lock);
        m_calls.append({ applicationName, hints.value(u"x-corvane-id"_s).toString(), summary, body });
        return static_cast<uint>(m_calls.size());
    }

private:
    mutable QMutex m_lock;
    QList<NotifyCall> m_calls;
    int m_refusals = 0;
    int m_refused = 0;
    std::atomic<bool> m_readsMarkup = true;
};

// The posting happens on the center's own thread while this thread serves the bus.
void waitFor(QFuture<void> future)
{
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }, 30s));
}

void useScratchUserDefaults()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
}

class CompletionNotifications : public testing::Test
{
protected:
    void SetUp() override
    {
        useScratchUserDefaults();
        ASSERT_TRUE(m_bus.error().isEmpty()) << m_bus.error().toStdString();
        m_serviceConnection = m_bus.connect(u"service"_s);
        ASSERT_TRUE(m_serviceConnection.isConnected());
        m_clientConnection = m_bus.connect(u"client"_s);
        ASSERT_TRUE(m_clientConnection.isConnected());
    }

    void registerService()
    {
        ASSERT_TRUE(m_serviceConnection.registerObject(
            u"/org/freedesktop/Notifications"_s, &m_service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_serviceConnection.registerService(u"org.freedesktop.Notifications"_s));
    }

    PrivateBus m_bus;
    QDBusConnection m_serviceConnection{ QString() };
    QDBusConnection m_clientConnection{ QString() };
    NotificationService m_service;
};

} // namespace

TEST_F(CompletionNotifications, OneNotifyPerAnswer)
{
    registerService();
    ChatCompletionNotificationCenter center{ DesktopNotifier(m_clientConnection) };

    // The run and the transcript sync report the same answer; a second answer follows.
    waitFor(
        center.notifyCompletion(u"T1"_s, u"Fix the login"_s, u"assistant:A1"_s, u"Done.\n\tThe redirect\nis fixed."_s));
    waitFor(center.notifyCompletion(u"T1"_s, u"Fix the login"_s, u"  assistant:A1 \n"_s, u"Done."_s));
    waitFor(center.notifyCompletion(u"T2"_s, QString(), u"session:S9|sha256:ab12"_s, u"  "_s));
    waitFor(center.notifyCompletion(u"T2"_s, u"Ignored"_s, u" \n "_s, u"blank identity"_s));

    EXPECT_EQ(m_service.calls(),
        (QList<NotifyCall>{
            { u"Corvane"_s, u"tarnwick.T1.assistant:A1"_s, u"Fix the login"_s, u"Done. The redirect is fixed."_s },
            { u"Corvane"_s, u"tarnwick.T2.session:S9|sha256:ab12"_s, u"Corvane"_s,
                u"The latest agent response is ready."_s } }));
}

TEST_F(CompletionNotifications, MarkupCharactersOfTheAnswerShowAsWritten)
{
    registerService();
    ChatCompletionNotificationCenter center{ DesktopNotifier(m_clientConnection) };
    const QString answer = u"Use <b>std::vector<T></b> & done"_s;
    waitFor(center.notifyCompletion(u"T1"_s, u"A <b> & c"_s, u"assistant:A1"_s, answer));
    m_service.setReadsMarkup(false);
    waitFor(center.notifyCompletion(u"T1"_s, u"A <b> & c"_s, u"assistant:A2"_s, answer));

    EXPECT_EQ(m_service.calls(),
        (QList<NotifyCall>{ { u"Corvane"_s, u"tarnwick.T1.assistant:A1"_s, u"A <b> & c"_s,
                                u"Use &lt;b&gt;std::vector&lt;T&gt;&lt;/b&gt; &amp; done"_s },
            { u"Corvane"_s, u"tarnwick.T1.assistant:A2"_s, u"A <b> & c"_s, answer } }));
}

// The title (a thread's, which the model may have written) is the notification's one-line summary:
// its line breaks and tabs fold into blanks. A NUL, which a D-Bus string cannot carry, is left out
// rather than ending the title or the body there.
TEST_F(CompletionNotifications, TheTitleIsOneLineAndANulCutsNothingOff)
{
    registerService();
    ChatCompletionNotificationCenter center{ DesktopNotifier(m_clientConnection) };
    const QString nul(QChar(0));
    waitFor(center.notifyCompletion(
        u"T1"_s, u"Fix\nthe <b>login</b>\t\tnow"_s + nul + u"!\n"_s, u"assistant:A1"_s, u"Done"_s + nul + u"."_s));
    waitFor(center.notifyCompletion(u"T1"_s, u" \n\t "_s, u"assistant:A2"_s, u"\u200FNext"_s));

    EXPECT_EQ(m_service.calls(),
        (QList<NotifyCall>{ { u"Corvane"_s, u"tarnwick.T1.assistant:A1"_s, u"Fix the <b>login</b> now!"_s, u"Done."_s },
            { u"Corvane"_s, u"tarnwick.T1.assistant:A2"_s, u"Corvane"_s, u"\u200FNext"_s } }));
}

TEST_F(CompletionNotifications, AnAnswerThatCouldNotBeShownIsTriedAgain)
{
    ChatCompletionNotificationCenter center{ DesktopNotifier(m_clientConnection) };
    // No notification service on the bus yet.
    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    EXPECT_TRUE(m_service.calls().isEmpty());

    registerService();
    m_service.refuseNext(1);
    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    EXPECT_EQ(m_service.refused(), 1);
    EXPECT_TRUE(m_service.calls().isEmpty());

    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    EXPECT_EQ(m_service.calls().size(), 1);
}

TEST_F(CompletionNotifications, SwitchedOffInTheSettingsNothingIsPosted)
{
    registerService();
    ChatCompletionNotificationCenter center{ DesktopNotifier(m_clientConnection) };
    UserDefaults::setValue(Preferences::notificationsEnabled.key, false);
    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    EXPECT_TRUE(m_service.calls().isEmpty());

    UserDefaults::setValue(Preferences::notificationsEnabled.key, true);
    waitFor(center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"Answer"_s));
    EXPECT_EQ(m_service.calls().size(), 1) << "switched off, the answer was not taken as announced";
}

namespace {

QStringList g_messages;

void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(QString::fromUtf8(context.category ? context.category : "") + u' ' + message);
}

} // namespace

TEST(CompletionNotificationsWithoutBus, OneConsoleLinePerAnswer)
{
    useScratchUserDefaults();
    ChatCompletionNotificationCenter center{ DesktopNotifier(std::nullopt) };
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"The answer"_s).waitForFinished();
    center.notifyCompletion(u"T1"_s, u"Title"_s, u"assistant:A1"_s, u"The answer"_s).waitForFinished();
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_messages, QStringList{ u"CorvaneNotification Title: The answer"_s });
}

TEST(CompletionNotificationBody, FoldsWhiteSpaceAndCutsAt180Characters)
{
    const QString exact = QString(180, u'x');
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QString(), u"The latest agent response is ready."_s },
        { u" \n\t "_s, u"The latest agent response is ready."_s },
        { u"Line one\n\n\tline two  "_s, u"Line one line two"_s },
        { exact, exact },
        { exact + u'y', exact + u"\u2026"_s },
        { QString(179, u'x') + u" yz"_s, QString(179, u'x') + u"\u2026"_s },
        // Characters are what a reader sees: a flag is one.
        { QString(179, u'x') + u"\U0001F1E9\U0001F1EA"_s, QString(179, u'x') + u"\U0001F1E9\U0001F1EA"_s },
    };
    for (const auto &test : cases)
        EXPECT_EQ(ChatCompletionNotificationCenter::notificationBody(test.text), test.expected)
            << test.text.toStdString();
}

TEST(CompletionNotificationIdentity, AssistantIdElseSessionAndDigestOfTheText)
{
    const QString digestOfAbc = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
    EXPECT_EQ(ChatCompletionNotificationCenter::messageIdentity(u"msg_1"_s, u"S1"_s, u"abc"_s), u"assistant:msg_1"_s);
    EXPECT_EQ(ChatCompletionNotificationCenter::messageIdentity(u" "_s, u"S1"_s, u"abc"_s),
        u"session:S1|sha256:"_s + digestOfAbc);
    EXPECT_EQ(ChatCompletionNotificationCenter::messageIdentity(std::nullopt, std::nullopt, u"abc"_s),
        u"session:unknown-session|sha256:"_s + digestOfAbc);
}

#include "chat_completion_notification_center_test.moc"

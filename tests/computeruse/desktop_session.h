#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

// A desktop of the test's own for the computer-use helper: an Xvfb display with Composite, a
// private session bus with its accessibility bus (at-spi-bus-launcher), and Qt applications told
// to expose their accessibility tree. Everything it starts ends with it.
class DesktopSession
{
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Empty when the session is up; otherwise what failed.
    QString failure() const { return m_failure; }
    QProcessEnvironment environment() const { return m_environment; }

    // One run of the helper program, with `input` on its standard input.
    struct Answer {
        int status = -1;
        QByteArray output; // standard output as written
        QJsonObject json; // its JSON line
    };
    Answer helper(
        const QStringList &arguments, const QProcessEnvironment &extra = {}, const QByteArray &input = {}) const;
    // The same through a process entry that hands over as the application's does.
    Answer application(const QStringList &arguments) const;
    // The computer-use MCP server script as the agent's CLI runs it on this desktop, with `helper`
    // as its helper and `runtime` as its runtime folder: each tool call a JSON line with its
    // position as id, then the end of its input. Its answer lines as written.
    QList<QByteArray> serve(const QList<std::pair<QString, QJsonObject>> &calls, const QString &helper,
        const QString &runtime, const QProcessEnvironment &extra = {}) const;

    // A running fixture application and the events it printed.
    class Fixture
    {
    public:
        qint64 pid() const { return m_process.processId(); }
        // Waits for an event that satisfies `matches` (events seen before count too).
        std::optional<QJsonObject> waitForEvent(const std::function<bool(const QJsonObject &)> &matches);
        QList<QJsonObject> events();

    private:
        friend class DesktopSession;
        void readEvents();
        QProcess m_process;
        QByteArray m_pending;
        QList<QJsonObject> m_events;
    };
    // Starts the fixture with the arguments and waits until its window is on the accessibility bus
    // (nothing when it does not come up).
    Fixture *startFixture(const QStringList &arguments = {});
    // The same for the GTK 3 fixture (tests/computeruse/fixture/gtk_fixture.py), and for a program
    // that prints the same events.
    Fixture *startGtkFixture(const QStringList &arguments = {});
    Fixture *startProgram(const QString &program, const QStringList &arguments = {});
    // The process of the session's accessibility registry (at-spi2-registryd), or 0.
    qint64 registryPid() const;
    // Waits until list-apps shows a process.
    bool waitForApp(qint64 pid) const;

    // The real pointer's position on the display.
    QPoint pointer() const;
    // What the screen shows in a rectangle of the root window, all windows composed as they stand.
    QImage screen(const QRect &area) const;
    // Moves the real pointer there and clicks the left button, as a person would (XTest).
    bool clickWithPointer(QPoint point) const;
    // Gives the input focus to the top-level window of a process, as a window manager would.
    bool focusWindowOf(qint64 pid) const;

private:
    static QByteArray firstLine(QProcess &process);
    Fixture *start(const QString &program, const QStringList &arguments);
    Answer run(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra,
        const QByteArray &input = {}) const;
    QString m_failure;
    QString m_display;
    QProcessEnvironment m_environment;
    QProcess m_xvfb;
    QProcess m_bus;
    QProcess m_accessibilityBus;
    std::vector<std::unique_ptr<Fixture>> m_fixtures;
};

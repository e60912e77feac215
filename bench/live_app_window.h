#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

class AgentRunStore;
class AppViewModel;
class MockServer;
class QQmlApplicationEngine;
class QQuickWindow;

// The app's window (Main.qml over a signed-in view model) whose runs go to the pinned `claude`
// against the loopback Anthropic mock, for the benchmarks that measure a whole window in a process
// of their own (StartupProcess). The process's home, data, settings and agent folders are the
// benchmark's; the mock lives in <home>/mock.
class LiveAppWindow
{
public:
    // Before the application object: software drawing, the engine's flags (and these further ones)
    // and URL schemes.
    static void prepareBeforeApplication(const QByteArray &engineFlags = {});
    // After it: the names, palette and style the app has, and the transcript page on or off.
    static void prepareApplication(bool transcriptPage);

    // The mock with this script and these arguments, the CLI's environment (this process's, so the
    // window's runs inherit it), and the window, shown at 1440 x 900 once its shell is there and
    // its session list has settled. The error says what failed.
    static std::expected<std::unique_ptr<LiveAppWindow>, QString> open(
        const QJsonObject &mockScript, const QStringList &mockArguments);
    ~LiveAppWindow();

    AppViewModel &viewModel() { return *m_viewModel; }
    QQuickWindow &window() { return *m_window; }
    AgentRunStore &runStore() { return *m_store; }
    const QString &claudeConfigFolder() const { return m_claudeConfig; }
    // Sends the message in the chat on show and runs the event loop until its run has started and
    // ended and the background work it set off is over: the run's session (empty when none was
    // told), or what failed.
    std::expected<QString, QString> runMessage(const QString &prompt);
    // The two halves of runMessage: the send alone (as the composer's Enter makes it), and the wait
    // for its run to start (unless it is known to have started) and end.
    void sendMessage(const QString &prompt);
    std::expected<QString, QString> finishRun(bool started = false);
    // A project folder in the home, made when missing.
    QString projectFolder(const QString &name) const;
    // Ends the mock: for a child that leaves with std::_Exit, which runs no destructor.
    void endMock();

private:
    LiveAppWindow() = default;

    QString m_home;
    QString m_claudeConfig;
    std::unique_ptr<MockServer> m_mock;
    std::shared_ptr<AgentRunStore> m_store;
    std::unique_ptr<AppViewModel> m_viewModel;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

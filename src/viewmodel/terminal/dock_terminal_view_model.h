#pragma once

#include "platform/terminal/terminal_session.h"

#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// What the terminal dock shows of its shell, and when the screen must start a new shell or take
// the keyboard focus. The model never holds the screen: it asks through two tokens that it
// increments, and the screen acts once on each new value, starting the shell through
// startSession(). The window's open terminals make one for each open terminal and hand it to its
// dock. GUI thread only.
class DockTerminalViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window's open terminals")
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY headerSubtitleChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int launchToken READ launchToken NOTIFY launchTokenChanged)
    Q_PROPERTY(int focusToken READ focusToken NOTIFY focusTokenChanged)
    Q_PROPERTY(QString shellPath READ shellPath CONSTANT)
    // Empty is no project folder.
    Q_PROPERTY(QString projectPath READ projectPathText CONSTANT)
    Q_PROPERTY(QString currentDirectory READ currentDirectoryText NOTIFY currentDirectoryChanged)
    Q_PROPERTY(bool hasStarted READ hasStarted NOTIFY launchTokenChanged)

public:
    // The user's login shell.
    explicit DockTerminalViewModel(std::optional<QString> projectPath = std::nullopt, QObject *parent = nullptr);
    DockTerminalViewModel(std::optional<QString> projectPath, QString shellPath, QObject *parent = nullptr);

    QString headerSubtitle() const { return m_headerSubtitle; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    bool hasStatusMessage() const { return m_statusMessage.has_value(); }
    bool isRunning() const { return m_isRunning; }
    void setRunning(bool running);
    int launchToken() const { return m_launchToken; }
    int focusToken() const { return m_focusToken; }
    QString shellPath() const { return m_shellPath; }
    const std::optional<QString> &projectPath() const { return m_projectPath; }
    QString projectPathText() const { return m_projectPath.value_or(QString()); }
    const std::optional<QString> &currentDirectory() const { return m_currentDirectory; }
    QString currentDirectoryText() const { return m_currentDirectory.value_or(QString()); }
    bool hasStarted() const { return m_hasStarted; }

    // Starts the shell the first time; asks for the keyboard focus every time.
    Q_INVOKABLE void startIfNeeded();
    // A fresh screen and a new shell, in the folder the last shell reported.
    Q_INVOKABLE void restart();
    void markProcessTerminated(std::optional<int> exitCode);
    void updateCurrentDirectory(const std::optional<QString> &reported);

    // Where a new shell starts: the last reported folder, else the project folder, else the
    // process's current folder.
    QString startingFolder() const;
    // A new session of `grid` (columns, rows) running the model's shell as a login shell with the
    // dock's environment in startingFolder(); the folders it reports and its end come back to the
    // model. The caller owns it: dropping it ends the shell's process group.
    std::unique_ptr<TerminalSession> startSession(QSize grid, const TerminalSession::Colours &colours);

Q_SIGNALS:
    void headerSubtitleChanged();
    void statusMessageChanged();
    void isRunningChanged();
    void launchTokenChanged();
    void focusTokenChanged();
    void currentDirectoryChanged();

private:
    // "<folder name>  ·  <shell name>".
    void refreshHeaderSubtitle();
    void setStatusMessage(const std::optional<QString> &message);
    void bumpLaunchToken();
    void bumpFocusToken();

    QString m_headerSubtitle;
    std::optional<QString> m_statusMessage;
    bool m_isRunning = false;
    int m_launchToken = 0;
    int m_focusToken = 0;
    const QString m_shellPath;
    const std::optional<QString> m_projectPath;
    std::optional<QString> m_currentDirectory;
    bool m_hasStarted = false;
};

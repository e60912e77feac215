#include "viewmodel/terminal/dock_terminal_view_model.h"

#include "model/plain_text.h"
#include "platform/terminal/terminal_paths.h"

using namespace Qt::StringLiterals;

DockTerminalViewModel::DockTerminalViewModel(std::optional<QString> projectPath, QObject *parent)
    : DockTerminalViewModel(std::move(projectPath), TerminalPaths::loginShell(), parent)
{ }

DockTerminalViewModel::DockTerminalViewModel(std::optional<QString> projectPath, QString shellPath, QObject *parent)
    : QObject(parent)
    , m_shellPath(std::move(shellPath))
    , m_projectPath(std::move(projectPath))
{
    refreshHeaderSubtitle();
}

void DockTerminalViewModel::setRunning(bool running)
{
    if (running == m_isRunning)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void DockTerminalViewModel::setStatusMessage(const std::optional<QString> &message)
{
    if (message == m_statusMessage)
        return;
    m_statusMessage = message;
    Q_EMIT statusMessageChanged();
}

void DockTerminalViewModel::bumpLaunchToken()
{
    ++m_launchToken;
    Q_EMIT launchTokenChanged();
}

void DockTerminalViewModel::bumpFocusToken()
{
    ++m_focusToken;
    Q_EMIT focusTokenChanged();
}

void DockTerminalViewModel::startIfNeeded()
{
    if (!m_hasStarted) {
        m_hasStarted = true;
        setStatusMessage(std::nullopt);
        setRunning(true);
        bumpLaunchToken();
    }
    bumpFocusToken();
}

void DockTerminalViewModel::restart()
{
    setStatusMessage(std::nullopt);
    setRunning(true);
    bumpLaunchToken();
    bumpFocusToken();
}

void DockTerminalViewModel::markProcessTerminated(std::optional<int> exitCode)
{
    setRunning(false);
    if (exitCode && *exitCode != 0)
        setStatusMessage(u"Shell exited with status %1."_s.arg(*exitCode));
    else
        setStatusMessage(u"Shell exited."_s);
}

void DockTerminalViewModel::updateCurrentDirectory(const std::optional<QString> &reported)
{
    const std::optional<QString> directory = TerminalPaths::normalizedDirectoryPath(reported);
    if (directory != m_currentDirectory) {
        m_currentDirectory = directory;
        Q_EMIT currentDirectoryChanged();
    }
    refreshHeaderSubtitle();
}

std::unique_ptr<TerminalSession> DockTerminalViewModel::startSession(
    QSize grid, const TerminalSession::Colours &colours)
{
    auto session = std::make_unique<TerminalSession>(grid.width(), grid.height(), colours);
    connect(
        session.get(), &TerminalSession::directoryReported, this,
        [this](const QString &reported) { updateCurrentDirectory(reported); }, Qt::QueuedConnection);
    connect(
        session.get(), &TerminalSession::finished, this,
        [this](std::optional<int> exitCode) { markProcessTerminated(exitCode); }, Qt::QueuedConnection);
    session->start({ m_shellPath, { u"-il"_s }, TerminalSession::dockEnvironment(), startingFolder() });
    return session;
}

QString DockTerminalViewModel::startingFolder() const
{
    return TerminalPaths::startingFolder(m_currentDirectory, m_projectPath);
}

void DockTerminalViewModel::refreshHeaderSubtitle()
{
    // One line whatever the names hold: a line break or a tab in a folder's name is a blank here.
    const QString subtitle = PlainText::collapseWhitespace(TerminalPaths::folderName(startingFolder()))
        + u"  \u00B7  "_s + PlainText::collapseWhitespace(TerminalPaths::folderName(m_shellPath));
    if (subtitle == m_headerSubtitle)
        return;
    m_headerSubtitle = subtitle;
    Q_EMIT headerSubtitleChanged();
}

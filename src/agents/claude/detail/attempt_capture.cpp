#include "agents/claude/detail/attempt_capture.h"

#include <QMutexLocker>

#include <utility>

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

QString AttemptCapture::resultText() const
{
    const QMutexLocker locker(&m_lock);
    return m_resultText;
}

void AttemptCapture::setResultText(const QString &text)
{
    const QMutexLocker locker(&m_lock);
    m_resultText = text;
}

void AttemptCapture::appendResultText(const QString &text)
{
    const QMutexLocker locker(&m_lock);
    if (!m_resultText.isEmpty())
        m_resultText += u'\n';
    m_resultText += text;
}

QString AttemptCapture::assistantText() const
{
    const QMutexLocker locker(&m_lock);
    return m_assistantText;
}

void AttemptCapture::appendAssistantText(const QString &delta)
{
    const QMutexLocker locker(&m_lock);
    m_assistantText += delta;
    if (m_messageOpen)
        m_messageText += delta;
}

void AttemptCapture::beginTopLevelMessage()
{
    const QMutexLocker locker(&m_lock);
    m_messageText.clear();
    m_messageOpen = true;
}

void AttemptCapture::beginTextBlock()
{
    const QMutexLocker locker(&m_lock);
    m_textBlockStarting = true;
}

bool AttemptCapture::takeTextBlockStart()
{
    const QMutexLocker locker(&m_lock);
    return std::exchange(m_textBlockStarting, false);
}

std::optional<QString> AttemptCapture::takeBrokenMessageText()
{
    const QMutexLocker locker(&m_lock);
    if (!m_messageOpen || m_messageText.isEmpty())
        return std::nullopt;
    m_messageOpen = false;
    if (m_assistantText.endsWith(m_messageText))
        m_assistantText.chop(m_messageText.size());
    return std::exchange(m_messageText, QString());
}

void AttemptCapture::setAssistantText(const QString &snapshot)
{
    const QMutexLocker locker(&m_lock);
    m_assistantText = snapshot;
}

QString AttemptCapture::errorOutput() const
{
    const QMutexLocker locker(&m_lock);
    return m_errorOutput;
}

void AttemptCapture::appendErrorOutput(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const QMutexLocker locker(&m_lock);
    if (!m_errorOutput.isEmpty())
        m_errorOutput += u'\n';
    m_errorOutput += trimmed;
}

std::optional<QString> AttemptCapture::errorResultReason() const
{
    const QMutexLocker locker(&m_lock);
    return m_errorResultReason;
}

void AttemptCapture::setErrorResultReason(std::optional<QString> reason)
{
    const QMutexLocker locker(&m_lock);
    m_errorResultReason = std::move(reason);
}

std::optional<QString> AttemptCapture::sessionID() const
{
    const QMutexLocker locker(&m_lock);
    return m_sessionID;
}

bool AttemptCapture::updateSessionID(const QString &id)
{
    const QMutexLocker locker(&m_lock);
    if (m_sessionID == id)
        return false;
    m_sessionID = id;
    return true;
}

std::optional<QString> AttemptCapture::assistantMessageID() const
{
    const QMutexLocker locker(&m_lock);
    return m_assistantMessageID;
}

bool AttemptCapture::updateAssistantMessageID(const QString &id)
{
    const QMutexLocker locker(&m_lock);
    if (m_assistantMessageID == id)
        return false;
    m_assistantMessageID = id;
    return true;
}

bool AttemptCapture::sawBackgroundTask() const
{
    const QMutexLocker locker(&m_lock);
    return m_sawBackgroundTask;
}

void AttemptCapture::registerBackgroundTask(
    const QString &taskID, const std::optional<QString> &description, bool isAgent)
{
    const QMutexLocker locker(&m_lock);
    m_sawBackgroundTask = true;
    m_backgroundTasks.insert(taskID, { description ? description->trimmed() : QString(), isAgent });
}

void AttemptCapture::finishBackgroundTask(const QString &taskID)
{
    const QMutexLocker locker(&m_lock);
    const auto task = m_backgroundTasks.constFind(taskID);
    if (task == m_backgroundTasks.cend())
        return;
    m_finishedBackgroundTasks.append(*task);
    m_backgroundTasks.erase(task);
}

void AttemptCapture::setRunningBackgroundTasks(RunningBackgroundTasks tasks)
{
    const QMutexLocker locker(&m_lock);
    m_runningBackgroundTasks = tasks;
    if (tasks.count > 0)
        m_sawBackgroundTask = true;
}

void AttemptCapture::setLastTopLevelStopReason(std::optional<QString> reason)
{
    const QMutexLocker locker(&m_lock);
    if (reason)
        m_messageOpen = false;
    m_lastTopLevelStopReason = std::move(reason);
}

std::optional<RunningBackgroundTasks> AttemptCapture::noteTopLevelMessageStop()
{
    const QMutexLocker locker(&m_lock);
    if (m_lastTopLevelStopReason != u"end_turn"_s)
        return std::nullopt;
    m_lastTopLevelStopReason.reset();
    m_topLevelTurnEnded = true;
    if (m_runningBackgroundTasks.count >= 1)
        return m_runningBackgroundTasks;
    return std::nullopt;
}

std::optional<QList<BackgroundTask>> AttemptCapture::takeFinishedBackgroundTasksIfTurnEnded()
{
    const QMutexLocker locker(&m_lock);
    m_lastTopLevelStopReason.reset();
    if (!m_topLevelTurnEnded)
        return std::nullopt;
    m_topLevelTurnEnded = false;
    return std::exchange(m_finishedBackgroundTasks, {});
}

bool AttemptCapture::asksApproval() const
{
    const QMutexLocker locker(&m_lock);
    return m_asksApproval;
}

void AttemptCapture::setAsksApproval(bool asks)
{
    const QMutexLocker locker(&m_lock);
    m_asksApproval = asks;
}

void AttemptCapture::rememberPendingCommand(const QString &toolUseID, const QString &command)
{
    const QMutexLocker locker(&m_lock);
    m_pendingCommands.insert(toolUseID, command);
}

std::optional<QString> AttemptCapture::takePendingCommand(const QString &toolUseID)
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_pendingCommands.constFind(toolUseID);
    if (found == m_pendingCommands.cend())
        return std::nullopt;
    QString command = *found;
    m_pendingCommands.erase(found);
    return command;
}

} // namespace ClaudeCLIService

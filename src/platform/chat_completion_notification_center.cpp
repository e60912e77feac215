#include "platform/chat_completion_notification_center.h"

#include "model/answer_identity.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"
#include "platform/preferences.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype bodyCharacterLimit = 180;

} // namespace

ChatCompletionNotificationCenter &ChatCompletionNotificationCenter::shared()
{
    static ChatCompletionNotificationCenter center(DesktopNotifier::forSessionBus());
    return center;
}

ChatCompletionNotificationCenter::ChatCompletionNotificationCenter(DesktopNotifier notifier)
    : m_notifier(std::move(notifier))
{
    m_queue.setMaxThreadCount(1);
}

ChatCompletionNotificationCenter::~ChatCompletionNotificationCenter()
{
    m_queue.waitForDone();
}

QFuture<void> ChatCompletionNotificationCenter::notifyCompletion(
    const QString &threadID, const QString &title, const QString &messageIdentity, const QString &text)
{
    if (!notificationsEnabled())
        return QtFuture::makeReadyFuture();
    const QString identity = messageIdentity.trimmed();
    if (identity.isEmpty())
        return QtFuture::makeReadyFuture();
    {
        // Taken before anything waits, so a concurrent call with the same identity stops here.
        const QMutexLocker locker(&m_lock);
        if (m_deliveredOrPendingMessageIdentities.contains(identity))
            return QtFuture::makeReadyFuture();
        m_deliveredOrPendingMessageIdentities.insert(identity);
    }

    DesktopNotification notification{ .identifier = u"tarnwick."_s + threadID + u'.' + identity,
        .title = notificationTitle(title),
        .body = notificationBody(text),
        .playsSound = true };
    return QtConcurrent::run(
        &m_queue, [this, identity, notification = std::move(notification)] { post(identity, notification); });
}

void ChatCompletionNotificationCenter::post(const QString &identity, const DesktopNotification &notification)
{
    if (m_notifier.post(notification))
        return;
    const QMutexLocker locker(&m_lock);
    m_deliveredOrPendingMessageIdentities.remove(identity);
}

bool ChatCompletionNotificationCenter::notificationsEnabled()
{
    return Preferences::instance().value(Preferences::notificationsEnabled);
}

QString ChatCompletionNotificationCenter::messageIdentity(
    const std::optional<QString> &assistantMessageID, const std::optional<QString> &sessionID, const QString &text)
{
    return AnswerIdentity::messageIdentityKey(assistantMessageID, sessionID, text);
}

QString ChatCompletionNotificationCenter::notificationTitle(const QString &title)
{
    const QString folded = PlainText::collapseWhitespace(title).trimmed();
    return folded.isEmpty() ? u"Corvane"_s : folded;
}

QString ChatCompletionNotificationCenter::notificationBody(const QString &text)
{
    const QString folded = PlainText::collapseWhitespace(text).trimmed();
    if (folded.isEmpty())
        return u"The latest agent response is ready."_s;
    if (VisibleCharacters::count(folded) <= bodyCharacterLimit)
        return folded;
    return VisibleCharacters::prefix(folded, bodyCharacterLimit).trimmed() + u"\u2026"_s;
}

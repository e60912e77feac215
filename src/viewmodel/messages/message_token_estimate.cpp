#include "viewmodel/messages/message_token_estimate.h"

#include "messages/reply_previews.h"
#include "viewmodel/messages/messages.h"

MessageTokenEstimate::MessageTokenEstimate(const Messages &messages, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_messages(messages)
    , m_clock(clock)
{
    connect(&messages, &Messages::changed, this, [this] {
        if (m_messages.lastChangeWasStreamed())
            scheduleRecalculation();
        else
            recalculate();
    });
    recalculate();
}

void MessageTokenEstimate::recalculate()
{
    m_pending.cancel();
    m_pending = {};
    qsizetype total = 0;
    QHash<QString, Share> shares;
    shares.reserve(m_messages.list().size());
    for (const ChatMessage &message : m_messages.list()) {
        const auto known = m_shareByMessageID.constFind(message.id);
        const bool unchanged = known != m_shareByMessageID.cend() && known->text.constData() == message.text.constData()
            && known->text.size() == message.text.size() && known->attachmentPaths == message.attachmentPaths;
        const qsizetype tokens = unchanged ? known->tokens
                                           : ReplyPreviews::messageTextTokenEstimate(message.text)
                + ReplyPreviews::attachmentTokenEstimate(message.attachmentPaths);
        shares.insert(message.id, Share{ message.text, message.attachmentPaths, tokens });
        total += tokens;
    }
    m_shareByMessageID = std::move(shares);
    m_value = total;
    Q_EMIT recalculated(m_value);
}

void MessageTokenEstimate::scheduleRecalculation()
{
    m_pending.cancel();
    TaskHandle task = TaskHandle::start();
    m_pending = task;
    task.waitOn(m_clock.singleShot(streamedDelay, this, [this, task]() mutable {
        // A cancelled wait never runs its callback; this guards a clock that fires it regardless.
        if (task.isCancelled() || !(m_pending == task))
            return;
        task.finish();
        recalculate();
    }));
}

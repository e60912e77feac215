#include "viewmodel/messages/message_token_estimate.h"

#include "messages/reply_previews.h"
#include "viewmodel/base/background_job.h"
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
    if (!m_messages.list().isEmpty())
        recalculate();
}

MessageTokenEstimate::Count MessageTokenEstimate::count(const QList<ChatMessage> &messages, const Shares &known)
{
    Count result;
    result.shares.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        const auto share = known.constFind(message.id);
        const bool unchanged = share != known.cend() && share->text.constData() == message.text.constData()
            && share->text.size() == message.text.size() && share->attachmentPaths == message.attachmentPaths;
        const qsizetype tokens = unchanged ? share->tokens
                                           : ReplyPreviews::messageTextTokenEstimate(message.text)
                + ReplyPreviews::attachmentTokenEstimate(message.attachmentPaths);
        result.shares.insert(message.id, Share{ message.text, message.attachmentPaths, tokens });
        result.total += tokens;
    }
    return result;
}

void MessageTokenEstimate::recalculate()
{
    m_pending.cancel();
    m_pending = {};
    if (m_counting) {
        m_recountWanted = true;
        return;
    }
    startCount();
}

void MessageTokenEstimate::startCount()
{
    m_counting = true;
    m_recountWanted = false;
    BackgroundJob::runPooled(
        this, [messages = m_messages.list(), known = m_shareByMessageID] { return count(messages, known); },
        [this](Count result) {
            m_counting = false;
            // The shares serve the next count whether or not this one's figure is still wanted.
            m_shareByMessageID = std::move(result.shares);
            if (m_recountWanted) {
                startCount();
                return;
            }
            m_value = result.total;
            Q_EMIT recalculated(m_value);
        });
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

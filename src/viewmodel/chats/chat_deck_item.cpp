#include "viewmodel/chats/chat_deck_item.h"

#include "model/model_hash.h"

using namespace Qt::StringLiterals;

ChatDeckItem::ChatDeckItem()
    : m_fields(std::make_shared<const Fields>())
{ }

ChatDeckItem::ChatDeckItem(Fields fields)
    : m_fields(std::make_shared<const Fields>(std::move(fields)))
{ }

namespace ChatDeckItemID {

QString forThread(const QString &threadID)
{
    return u"thread:"_s + threadID;
}

QString forPending(const QString &pendingID)
{
    return u"pending:"_s + pendingID;
}

} // namespace ChatDeckItemID

QString chatDeckStatusTitle(ChatDeckStatus status)
{
    switch (status) {
    case ChatDeckStatus::Working:
        return u"Working"_s;
    case ChatDeckStatus::NeedsResponse:
        return u"Needs your response"_s;
    case ChatDeckStatus::NeedsApproval:
        return u"Needs approval"_s;
    case ChatDeckStatus::Completed:
        return u"Completed"_s;
    case ChatDeckStatus::Interrupted:
        return u"Interrupted"_s;
    case ChatDeckStatus::Done:
        break;
    }
    return u"Done"_s;
}

ChatDeckConversation ChatDeckConversation::of(const ChatDeckItem::Source &source)
{
    if (const auto *thread = std::get_if<ClaudeThreadSummary>(&source))
        return { thread->id };
    return { std::get<PendingSidebarThread>(source).composingContextID };
}

size_t qHash(const ChatDeckConversation &conversation, size_t seed)
{
    return ModelHash::fields(seed, conversation.target);
}

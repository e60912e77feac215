#include "viewmodel/chats/notch_chat_preview_view_model.h"

#include "model/context_key.h"
#include "model/uuid_text.h"
#include "viewmodel/chats/chat_listing.h"

#include <cmath>

using namespace Qt::StringLiterals;

void ChatPreviewBackdropModel::update(double height)
{
    const double next = std::max(0.0, height);
    if (m_measuredHeight && std::abs(*m_measuredHeight - next) <= 1)
        return;
    m_measuredHeight = next;
    Q_EMIT measuredHeightChanged();
}

ChatPreviewMessages::~ChatPreviewMessages() = default;

namespace NotchChatPreview {

Identity identity(const ChatDeckConversation &conversation, const ListedChat *chat)
{
    const bool isLive = chat && chat->facts.isWorking;
    if (const auto *threadID = std::get_if<QString>(&conversation.target)) {
        const std::optional<QString> renderID = chat ? chat->facts.renderID : std::nullopt;
        return { u"notch-preview:thread:"_s + *threadID, renderID.value_or(ContextKey::ofThread(*threadID)), isLive };
    }
    const QUuid context = std::get<QUuid>(conversation.target);
    const QString uuid = UuidText::text(context);
    return { u"notch-preview:composing:"_s + uuid, ContextKey::ofDraft(context), isLive };
}

QString accessibleLabel(const QString &title, const QString &folderTitle)
{
    return u"Preview of "_s + title + u" in "_s + folderTitle;
}

} // namespace NotchChatPreview

NotchChatPreviewViewModel::NotchChatPreviewViewModel(const ChatListingFeed &listing, const ChatPreviewMessages &source,
    Clock &clock, NotchFloatingChat chat, QString title, double contentBottomPadding, QObject *parent)
    : QObject(parent)
    , m_listing(listing)
    , m_source(source)
    , m_clock(clock)
    , m_chat(std::move(chat))
    , m_title(std::move(title))
    , m_contentBottomPadding(contentBottomPadding)
{
    refresh();
}

NotchChatPreviewViewModel::~NotchChatPreviewViewModel()
{
    m_liveRefresh.cancel();
}

QString NotchChatPreviewViewModel::accessibleLabel() const
{
    return NotchChatPreview::accessibleLabel(m_title, m_chat.folderTitle);
}

QString NotchChatPreviewViewModel::toolTip() const
{
    return u"Open "_s + m_title;
}

void NotchChatPreviewViewModel::refresh()
{
    ++m_refreshCount;
    const NotchChatPreview::Identity before = m_identity;
    m_identity = NotchChatPreview::identity(m_chat.conversation, m_listing.current().chat(m_chat.conversation));
    ChatMessagesValue messages{ m_source.displayMessages(m_chat.conversation) };
    if (!(messages == m_messages) || !(m_identity == before)) {
        m_messages = std::move(messages);
        Q_EMIT contentChanged();
    }
    followLiveness();
}

void NotchChatPreviewViewModel::followLiveness()
{
    if (m_identity.isLive == m_liveRefresh.isActive())
        return;
    m_liveRefresh.cancel();
    m_liveRefresh = {};
    if (m_identity.isLive)
        m_liveRefresh = m_clock.repeating(liveRefreshInterval, this, [this] { refresh(); });
}

void NotchChatPreviewViewModel::reportBackdropHeight(double height)
{
    m_backdrop.update(height);
    Q_EMIT contentExtentChanged(height);
}

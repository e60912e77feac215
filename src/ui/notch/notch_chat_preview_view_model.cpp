#include "ui/notch/notch_chat_preview_view_model.h"

#include "model/context_key.h"
#include "model/uuid_text.h"
#include "ui/webtranscript/web_transcript_host_values.h"
#include "viewmodel/chats/notch_chat_window.h"
#include "viewmodel/settings/preferences.h"

#include <QSet>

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

namespace NotchChatPreview {

Identity identity(const ChatDeckConversation &conversation, const NotchChatWindow &window)
{
    if (const auto *threadID = std::get_if<QString>(&conversation.target)) {
        return { u"notch-preview:thread:"_s + *threadID,
            window.conversationRenderIDForThread(*threadID).value_or(ContextKey::ofThread(*threadID)),
            window.isThreadBusy(*threadID) };
    }
    const QUuid context = std::get<QUuid>(conversation.target);
    const QString uuid = UuidText::text(context);
    return { u"notch-preview:composing:"_s + uuid, ContextKey::ofDraft(context),
        window.hasPendingRunForComposingContext(context) };
}

QString accessibleLabel(const QString &title, const QString &folderTitle)
{
    return u"Preview of "_s + title + u" in "_s + folderTitle;
}

} // namespace NotchChatPreview

NotchChatPreviewViewModel::NotchChatPreviewViewModel(NotchChatWindow &window, Clock &clock, NotchFloatingChat chat,
    QString title, double contentBottomPadding, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_clock(clock)
    , m_chat(std::move(chat))
    , m_title(std::move(title))
    , m_contentBottomPadding(contentBottomPadding)
    , m_showsImages(Preferences::instance().chatShowImages())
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
    m_identity = NotchChatPreview::identity(m_chat.conversation, m_window);
    const auto *threadID = std::get_if<QString>(&m_chat.conversation.target);
    const QList<ChatMessage> messages = threadID
        ? m_window.displayMessagesForThread(*threadID)
        : m_window.displayMessagesForComposingContext(std::get<QUuid>(m_chat.conversation.target));

    // The page shows the work through a progress row or a running run's card; a run still in
    // progress counts as live while the chat works.
    QSet<QString> liveRunIDs;
    if (m_identity.isLive) {
        for (const ChatMessage &message : messages) {
            if (const AgentRunRecord *run = message.agentRun(); run && run->status == AgentRunStatus::Running)
                liveRunIDs.insert(run->runID);
        }
    }
    WebTranscriptContent content;
    content.runLiveStateByRunID = WebTranscriptHostValues::runLiveStateByRunID(messages, liveRunIDs);
    content.messages = WebTranscriptHostValues::messagesWithThinkingRow(messages,
        u"notch-preview-thinking-"_s + m_identity.conversationID, m_identity.isLive, content.runLiveStateByRunID);
    content.conversationID = m_identity.conversationID;
    content.renderCacheIdentity = m_identity.renderCacheIdentity;
    content.projectFolder = m_chat.projectPath;
    content.progressRowShimmerEnabled = m_identity.isLive;
    content.markdownEnabled = true;
    content.showImagesEnabled = m_showsImages;
    if (!(content == m_content)) {
        m_content = std::move(content);
        m_messages.messages = messages;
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

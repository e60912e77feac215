#include "ui/conversation/transcript_page_feed.h"

#include "platform/user_defaults.h"
#include "ui/richcontent/chat_markdown_settings.h"
#include "ui/webtranscript/web_transcript_host_values.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/window/app_view_model.h"

#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

// The page's modules come with the pane that hosts it.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_WebTranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

TranscriptPageFeed::TranscriptPageFeed(QObject *parent)
    : QObject(parent)
    , m_isPageEnabled(UserDefaults::boolValue(pageEnabledKey, true))
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, [this](const QString &key) {
        if (key != pageEnabledKey)
            return;
        const bool enabled = UserDefaults::boolValue(pageEnabledKey, true);
        if (enabled == m_isPageEnabled)
            return;
        m_isPageEnabled = enabled;
        Q_EMIT isPageEnabledChanged();
    });
    ChatMarkdownSettings &settings = ChatMarkdownSettings::instance();
    connect(&settings, &ChatMarkdownSettings::markdownEnabledChanged, this, &TranscriptPageFeed::rebuild);
    connect(&settings, &ChatMarkdownSettings::showImagesEnabledChanged, this, &TranscriptPageFeed::rebuild);
}

void TranscriptPageFeed::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    disconnect(m_messagesConnection);
    m_viewModel = viewModel;
    if (m_viewModel)
        m_messagesConnection
            = connect(&m_viewModel->messagesFeature(), &Messages::changed, this, &TranscriptPageFeed::messagesChanged);
    m_lastTotal = totalCount();
    m_window.reset(m_lastTotal);
    rebuild();
    Q_EMIT viewModelChanged();
}

void TranscriptPageFeed::setConversationID(const QString &id)
{
    if (m_conversationID == id)
        return;
    m_conversationID = id;
    m_lastTotal = totalCount();
    m_window.reset(m_lastTotal);
    rebuild();
    Q_EMIT inputsChanged();
}

void TranscriptPageFeed::setConversationWorking(bool working)
{
    if (m_isConversationWorking == working)
        return;
    m_isConversationWorking = working;
    rebuild();
    Q_EMIT inputsChanged();
}

void TranscriptPageFeed::setLiftOffMessageID(const QString &id)
{
    if (m_liftOffMessageID == id)
        return;
    m_liftOffMessageID = id;
    rebuild();
    Q_EMIT inputsChanged();
}

void TranscriptPageFeed::setLiftOffStartedAt(const QDateTime &at)
{
    if (m_liftOffStartedAt == at)
        return;
    m_liftOffStartedAt = at;
    rebuild();
    Q_EMIT inputsChanged();
}

int TranscriptPageFeed::totalCount() const
{
    return m_viewModel ? int(m_viewModel->messagesFeature().list().size()) : 0;
}

int TranscriptPageFeed::hiddenCount() const
{
    return m_window.hiddenCount(totalCount());
}

QString TranscriptPageFeed::loadEarlierTitle() const
{
    return MessageHistoryWindow::loadEarlierTitle(hiddenCount());
}

QString TranscriptPageFeed::showingLatestTitle() const
{
    const int total = totalCount();
    return MessageHistoryWindow::showingLatestTitle(m_window.visibleCount(total), total);
}

bool TranscriptPageFeed::loadOlder()
{
    if (!m_window.expand(totalCount()))
        return false;
    rebuild();
    return true;
}

void TranscriptPageFeed::finishLoadingOlder()
{
    if (!m_window.isExpanding())
        return;
    m_window.finishExpanding();
    Q_EMIT contentChanged();
}

AgentRunValue TranscriptPageFeed::runRecord(const QString &id) const
{
    const AgentRunRecord *found = WebTranscriptHostValues::runRecord(m_content.messages, id);
    return AgentRunValue{ SharedValue<AgentRunRecord>(found ? *found : AgentRunRecord()) };
}

double TranscriptPageFeed::topPadding() const
{
    return WebTranscriptHostValues::topPadding;
}

double TranscriptPageFeed::bottomPadding(double bottomInset) const
{
    return WebTranscriptHostValues::bottomPadding(0, bottomInset);
}

void TranscriptPageFeed::messagesChanged()
{
    const int total = totalCount();
    m_window.adjust(m_lastTotal, total);
    m_lastTotal = total;
    rebuild();
}

void TranscriptPageFeed::rebuild()
{
    WebTranscriptContent content;
    if (m_viewModel) {
        const QList<ChatMessage> &all = m_viewModel->messagesFeature().list();
        const int visible = m_window.visibleCount(int(all.size()));
        const QList<ChatMessage> shown = all.mid(all.size() - visible);
        // A run is live while the window still holds its task.
        QSet<QString> liveRunIDs;
        for (const Run &run : m_viewModel->state().runs.runs) {
            if (run.activeAgentRun)
                liveRunIDs.insert(run.activeAgentRun->runID);
        }
        content.runLiveStateByRunID = WebTranscriptHostValues::runLiveStateByRunID(shown, liveRunIDs);
        content.messages = WebTranscriptHostValues::messagesWithThinkingRow(shown,
            WebTranscriptHostValues::paneThinkingRowID(m_conversationID), m_isConversationWorking,
            content.runLiveStateByRunID);
        content.projectFolder = m_viewModel->conversationFeature().currentProjectPath().value_or(QString());
    }
    content.conversationID = m_conversationID;
    content.renderCacheIdentity = m_conversationID;
    if (!m_liftOffMessageID.isEmpty() && m_liftOffStartedAt.isValid())
        content.composerSendLiftOff = ComposerSendLiftOff{ m_liftOffMessageID, m_liftOffStartedAt };
    content.progressRowShimmerEnabled = m_isConversationWorking;
    content.markdownEnabled = ChatMarkdownSettings::instance().markdownEnabled();
    content.showImagesEnabled = ChatMarkdownSettings::instance().showImagesEnabled();
    if (content == m_content)
        return;
    m_content = std::move(content);
    Q_EMIT contentChanged();
}

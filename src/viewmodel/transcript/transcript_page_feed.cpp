#include "viewmodel/transcript/transcript_page_feed.h"

#include "model/model_names.h"
#include "model/raw_enum.h"
#include "platform/preferences.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_view_queries.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/subagents/subagent_conversations.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/transcript/subagent_color_text.h"
#include "viewmodel/transcript/subagent_conversation_refresh.h"
#include "viewmodel/transcript/web_transcript_host_values.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A spawned subagent as the page's run card lists it.
WebTranscriptSpawnedSubagent pageEntry(const SpawnedSubagentInfo &info)
{
    return { info.id, info.nickname, info.agentType, info.createdAt, SubagentColorText::hexColorString(info.color),
        ModelNames::displayName(info.model), info.agentDescription };
}

} // namespace

TranscriptPageFeed::TranscriptPageFeed(const TranscriptViewInputs &window, QObject *parent)
    : QObject(parent)
    , m_sources(window)
    , m_isPageEnabled(Preferences::instance().value(Preferences::webTranscriptEnabled))
{
    Preferences &preferences = Preferences::instance();
    preferences.observe(Preferences::webTranscriptEnabled, this, [this] {
        const bool enabled = Preferences::instance().value(Preferences::webTranscriptEnabled);
        if (enabled == m_isPageEnabled)
            return;
        m_isPageEnabled = enabled;
        Q_EMIT isPageEnabledChanged();
    });
    connect(&preferences, &Preferences::chatMarkdownEnabledChanged, this, &TranscriptPageFeed::rebuild);
    connect(&preferences, &Preferences::chatShowImagesChanged, this, &TranscriptPageFeed::rebuild);
    connect(&m_sources.messages, &Messages::changed, this, &TranscriptPageFeed::messagesChanged);
    // A subagent thread listed anew may belong to a shown run.
    const auto readSpawnedAgain = [this] {
        m_spawnedSubagents.forget();
        rebuild();
    };
    connect(&m_sources.threads, &Threads::threadListLoaded, this, readSpawnedAgain);
    // So may a subagent file read since.
    connect(&m_sources.subagents.files(), &SubagentFileReader::filesRead, this, readSpawnedAgain);
    m_lastTotal = totalCount();
    m_window.reset(m_lastTotal);
    rebuild();
}

void TranscriptPageFeed::setConversationID(const QString &id)
{
    if (m_conversationID == id)
        return;
    m_conversationID = id;
    m_stableIDs.reset();
    m_prefetchedCount = -1;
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
    return int(m_sources.messages.list().size());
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
    const TranscriptViewInputs &window = m_sources;
    const QList<ChatMessage> &all = window.messages.list();
    const int visible = m_window.visibleCount(int(all.size()));
    // A run's thread read back from its transcript keeps the ids its rows were drawn with.
    const QList<ChatMessage> shown = m_stableIDs.apply(all.mid(all.size() - visible));
    // A run is live while the window still holds it and its record is open: a record closed
    // (stopped, failed, finished) is drawn as it ended from then on, since the run's leaving the
    // table a moment later changes no message that would draw the page again.
    QSet<QString> liveRunIDs;
    for (const Run &run : window.runs.state().runs) {
        if (run.activeAgentRun && !run.activeAgentRun->finishedAt)
            liveRunIDs.insert(run.activeAgentRun->runID);
    }
    content.runLiveStateByRunID = WebTranscriptHostValues::runLiveStateByRunID(shown, liveRunIDs);
    content.messages = WebTranscriptHostValues::messagesWithThinkingRow(shown,
        WebTranscriptHostValues::paneThinkingRowID(m_conversationID), m_isConversationWorking,
        content.runLiveStateByRunID);
    content.projectFolder = window.conversation.currentProjectPath().value_or(QString());
    // The changes cards of finished runs have their diffs at hand: asked again whenever the
    // number of shown messages changes, not on every streamed word.
    if (shown.size() != m_prefetchedCount) {
        m_prefetchedCount = shown.size();
        window.runViewQueries.prefetchRunFileDiffs(shown);
    }
    const QHash<QString, QList<SpawnedSubagentInfo>> spawned = m_spawnedSubagents.byRunID(window, shown);
    for (auto entry = spawned.cbegin(); entry != spawned.cend(); ++entry) {
        QList<WebTranscriptSpawnedSubagent> &listed = content.spawnedSubagentsByRunID[entry.key()];
        for (const SpawnedSubagentInfo &info : entry.value())
            listed.append(pageEntry(info));
    }
    content.conversationID = m_conversationID;
    content.renderCacheIdentity = m_conversationID;
    if (!m_liftOffMessageID.isEmpty() && m_liftOffStartedAt.isValid())
        content.composerSendLiftOff = ComposerSendLiftOff{ m_liftOffMessageID, m_liftOffStartedAt };
    content.progressRowShimmerEnabled = m_isConversationWorking;
    content.markdownEnabled = Preferences::instance().chatMarkdownEnabled();
    content.showImagesEnabled = Preferences::instance().chatShowImages();
    if (content == m_content)
        return;
    m_content = std::move(content);
    Q_EMIT contentChanged();
}

QVariant TranscriptPageFeed::spawnedSubagent(const QString &id) const
{
    for (const QList<WebTranscriptSpawnedSubagent> &listed : m_content.spawnedSubagentsByRunID) {
        for (const WebTranscriptSpawnedSubagent &subagent : listed) {
            if (subagent.id == id)
                return QVariantMap{ { u"id"_s, subagent.id }, { u"nickname"_s, subagent.nickname } };
        }
    }
    return QVariantMap();
}

void TranscriptPageFeed::loadSubagentConversation(SubagentConversationRefresh *refresh, const QString &threadID)
{
    if (!refresh)
        return;
    m_sources.subagentConversations.load(
        threadID, [refresh = QPointer(refresh), threadID](const QList<ChatMessage> &messages) {
            if (refresh)
                refresh->deliver(threadID, messages);
        });
}

namespace {

QVariant longMessageIn(const QList<ChatMessage> &messages, const QString &messageID)
{
    for (const ChatMessage &message : messages) {
        if (message.id != messageID)
            continue;
        if (message.role != ChatMessage::Role::User || !std::holds_alternative<ChatMessage::Plain>(message.displayKind))
            return QVariantMap();
        QVariantList skills;
        for (const ChatMessage::SelectedSkill &skill : message.selectedSkills)
            skills.append(QVariantMap{
                { u"id"_s, skill.id }, { u"slug"_s, skill.slug }, { u"displayName"_s, skill.displayName } });
        return QVariantMap{ { u"markdown"_s, message.text },
            { u"reasoningEffort"_s, message.reasoningEffort ? rawValue(*message.reasoningEffort) : QString() },
            { u"executionMode"_s, rawValue(message.executionMode) }, { u"selectedSkills"_s, skills } };
    }
    return QVariantMap();
}

} // namespace

QVariant TranscriptPageFeed::longMessage(const QString &messageID) const
{
    return longMessageIn(m_content.messages, messageID);
}

QVariant TranscriptPageFeed::subagentLongMessage(SubagentConversationRefresh *refresh, const QString &messageID) const
{
    return refresh ? longMessageIn(refresh->content().messages, messageID) : QVariantMap();
}

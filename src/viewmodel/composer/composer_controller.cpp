#include "viewmodel/composer/composer_controller.h"

#include "model/context_key.h"
#include "model/logging_category.h"
#include "model/path_text.h"
#include "storage/attachment_file_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/threads/threads.h"

#include <QFileInfo>

#include <algorithm>
#include <expected>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcCorvaneAttachment, "CorvaneAttachment", "CORVANE_VIEWMODEL_DEBUG")

constexpr qsizetype maximumSkillSuggestions = 8;

bool matchesQuery(const SkillLibraryItem &skill, const QString &lowerQuery)
{
    return skill.displayName.toLower().contains(lowerQuery) || skill.slug.toLower().contains(lowerQuery)
        || skill.summary.toLower().contains(lowerQuery);
}

// The outcome of copying one picked file into the attachment store.
struct PreservedFile {
    QString sourcePath;
    std::expected<QString, AttachmentFileStore::AttachmentFileStoreError> copy;
    bool isFolder = false; // passed over without a word, like a folder the user picked along
};

} // namespace

ComposerController::ComposerController(const Threads &threads, Conversation &conversation, const Messages &messages,
    const RunActivity &activity, SoundRequests &sounds, Session &session, ThreadMetadata &metadata,
    ComposingContextController &contexts, const ConversationContext &context, Settings &settings,
    const MessageViews &views, QObject *window)
    : m_threads(threads)
    , m_conversation(conversation)
    , m_messages(messages)
    , m_activity(activity)
    , m_sounds(sounds)
    , m_session(session)
    , m_metadata(metadata)
    , m_contexts(contexts)
    , m_context(context)
    , m_settings(settings)
    , m_views(views)
    , m_window(window)
{
    // A skill that is no longer installed leaves the selection (its token stays a plain character).
    m_state.installedComposerSkills.addObserver([this](const QList<SkillLibraryItem> &) {
        QSet<QString> installed;
        for (const SkillLibraryItem &skill : m_state.installedComposerSkills.get())
            installed.insert(skill.id);
        QStringList kept = m_state.selectedSkillIDs.get();
        kept.removeIf([&installed](const QString &id) { return !installed.contains(id); });
        setSelectedComposerSkillIDs(kept);
    });
    // Entering a conversation brings back its draft; the composer closes its skill picker on this
    // write, whether or not the text changes.
    QObject::connect(&conversation, &Conversation::composerContextEntered, window, [this](const QString &draft) {
        m_state.isProgrammaticComposerTextUpdate = true;
        setComposerTextProgrammatically(draft);
        m_state.isProgrammaticComposerTextUpdate = false;
    });
}

void ComposerController::saveDraft()
{
    // The view model's own writes of the text are no typing.
    if (!m_state.isProgrammaticComposerTextUpdate)
        m_conversation.saveDraft(m_state.text.get());
}

void ComposerController::assignText(const QString &text, bool programmatic)
{
    bool &flag = m_state.isProgrammaticComposerTextUpdate;
    const bool wasProgrammatic = flag;
    flag = flag || programmatic;
    m_state.text.set(text);
    flag = wasProgrammatic;
}

void ComposerController::refuse(const QString &reason)
{
    m_state.refusal.set(reason);
    m_session.showStatus(reason);
}

void ComposerController::clearRefusal()
{
    if (!m_state.refusal.get().isEmpty())
        m_state.refusal.set({});
}

void ComposerController::setComposerText(const QString &text)
{
    ComposerInputState &input = m_state;
    if (input.text.get() == text)
        return;
    clearRefusal();
    input.text.set(text);
    if (!m_state.isProgrammaticComposerTextUpdate && !input.skillSearchQuery.get() && input.isSkillPickerActive.get())
        input.isSkillPickerActive.set(false);
    saveDraft();
}

void ComposerController::setComposerTextProgrammatically(const QString &text)
{
    clearRefusal();
    if (m_state.text.get() != text)
        assignText(text, true);
    if (m_state.isSkillPickerActive.get())
        m_state.isSkillPickerActive.set(false);
}

void ComposerController::updateSkillSearch(
    const std::optional<ComposerText::Range> &range, const std::optional<QString> &query)
{
    ComposerInputState &input = m_state;
    if (input.skillSearchRange.get() != range)
        input.skillSearchRange.set(range);
    if (input.skillSearchQuery.get() != query)
        input.skillSearchQuery.set(query);
    if (input.isSkillPickerActive.get() != query.has_value())
        input.isSkillPickerActive.set(query.has_value());
}

void ComposerController::closePicker()
{
    ComposerInputState &input = m_state;
    if (input.isSkillPickerActive.get())
        input.isSkillPickerActive.set(false);
    if (input.skillSearchRange.get())
        input.skillSearchRange.set(std::nullopt);
    if (input.skillSearchQuery.get())
        input.skillSearchQuery.set(std::nullopt);
}

bool ComposerController::closeSkillPicker()
{
    if (!m_state.isSkillPickerActive.get())
        return false;
    closePicker();
    return true;
}

QList<SkillLibraryItem> ComposerController::skillPickerSuggestions() const
{
    const ComposerInputState &input = m_state;
    const std::optional<QString> &query = input.skillSearchQuery.get();
    if (!query)
        return {};
    const QString lowerQuery = query->toLower();
    const QStringList &selected = input.selectedSkillIDs.get();
    QList<SkillLibraryItem> suggestions;
    for (const SkillLibraryItem &skill : m_state.installedComposerSkills.get()) {
        if (selected.contains(skill.id) || (!lowerQuery.isEmpty() && !matchesQuery(skill, lowerQuery)))
            continue;
        suggestions.append(skill);
        if (suggestions.size() == maximumSkillSuggestions)
            break;
    }
    return suggestions;
}

void ComposerController::applySkillPickerSelection(const SkillLibraryItem &skill)
{
    ComposerInputState &input = m_state;
    const std::optional<ComposerText::Range> range = input.skillSearchRange.get();
    const QString text = input.text.get();
    if (!m_state.installedComposerSkills.get().contains(skill) || !range || range->location < 0 || range->length < 0
        || text.size() < range->end())
        return;
    const qsizetype index
        = std::min(ComposerText::tokensBefore(text, range->location), input.selectedSkillIDs.get().size());
    const QString next = QString(text).replace(range->location, range->length, ComposerText::skillToken);
    input.selectedSkillIDs.modify([&](QStringList &ids) { ids.insert(index, skill.id); });
    closePicker();
    if (next != text)
        assignText(next, true);
    saveDraft();
}

QList<SkillLibraryItem> ComposerController::selectedComposerSkills() const
{
    const QStringList &ids = m_state.selectedSkillIDs.get();
    if (ids.isEmpty())
        return {};
    QHash<QString, const SkillLibraryItem *> installed;
    for (const SkillLibraryItem &skill : m_state.installedComposerSkills.get())
        installed.insert(skill.id, &skill);
    QList<SkillLibraryItem> skills;
    for (const QString &id : ids) {
        if (const SkillLibraryItem *skill = installed.value(id))
            skills.append(*skill);
    }
    return skills;
}

void ComposerController::setSelectedComposerSkillIDs(const QStringList &ids)
{
    if (m_state.selectedSkillIDs.get() != ids)
        m_state.selectedSkillIDs.set(ids);
}

int ComposerController::addComposerAttachments(const QList<QUrl> &urls)
{
    QStringList sources;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            sources.append(url.toLocalFile());
    }
    if (sources.isEmpty())
        return 0;
    BackgroundJob::run(
        m_window,
        [sources] {
            QList<PreservedFile> files;
            for (const QString &source : sources) {
                if (QFileInfo(source).isDir()) {
                    files.append(PreservedFile{ source, {}, true });
                    continue;
                }
                files.append(
                    PreservedFile{ source, AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(source)) });
            }
            return files;
        },
        [this](const QList<PreservedFile> &files) {
            QList<AttachmentItem> added;
            for (const PreservedFile &file : files) {
                if (file.isFolder)
                    continue;
                if (!file.copy) {
                    const QString reason = AttachmentFileStore::userMessage(file.copy.error());
                    qCWarning(lcCorvaneAttachment).noquote()
                        << u"Could not preserve %1: %2"_s.arg(file.sourcePath, reason);
                    refuse(u"Could not attach "_s + PathText::lastPathComponent(file.sourcePath));
                    continue;
                }
                added.append(AttachmentItem{ QUuid::createUuid(), QUrl::fromLocalFile(*file.copy), nullptr });
            }
            if (!added.isEmpty())
                m_state.attachments.modify([&](QList<AttachmentItem> &items) { items.append(added); });
        });
    return int(sources.size());
}

void ComposerController::removeComposerAttachment(const QUuid &id)
{
    QList<AttachmentItem> items = m_state.attachments.get();
    if (items.removeIf([&id](const AttachmentItem &item) { return item.id == id; }) > 0)
        m_state.attachments.set(std::move(items));
}

void ComposerController::loadInstalledSkillsOnce()
{
    if (std::exchange(m_state.hasLoadedComposerSkills, true))
        return;
    if (reloadInstalledSkills)
        reloadInstalledSkills();
}

void ComposerController::offerInstalledSkills(const QList<SkillLibraryItem> &skills)
{
    m_state.installedComposerSkills.set(skills);
}

void ComposerController::appendAttachments(const QList<AttachmentItem> &items)
{
    m_state.attachments.modify([&](QList<AttachmentItem> &attached) { attached.append(items); });
}

void ComposerController::clearComposerInput()
{
    ComposerInputState &input = m_state;
    if (!input.text.get().isEmpty())
        assignText(QString(), true);
    if (!input.attachments.get().isEmpty())
        input.attachments.set({});
    setSelectedComposerSkillIDs({});
    closePicker();
}

ComposerSubmission ComposerController::submission() const
{
    return ComposerSubmission{ m_state.text.get(), m_state.attachments.get(), selectedComposerSkills() };
}

void ComposerController::clearSentComposerInput(
    const std::optional<QString> &submittedText, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs)
{
    ComposerInputState &input = m_state;
    clearRefusal();
    if (!submittedText || input.text.get() == *submittedText) {
        setComposerText(QString());
        closePicker();
    }
    QList<AttachmentItem> items = input.attachments.get();
    if (items.removeIf([&](const AttachmentItem &item) { return attachmentIDs.contains(item.id); }) > 0)
        input.attachments.set(std::move(items));
    QStringList ids = input.selectedSkillIDs.get();
    ids.removeIf([&skillIDs](const QString &id) { return skillIDs.contains(id); });
    setSelectedComposerSkillIDs(ids);
}

bool ComposerController::hasActiveRunInCurrentContext() const
{
    return m_context.hasActiveRunInCurrentContext();
}

ComposerButtonState ComposerController::buttonState() const
{
    const bool activeRun = hasActiveRunInCurrentContext();
    return ComposerButtonState::evaluate({ .hasActiveRun = activeRun,
        .holdsRun = activeRun,
        .signedIn = std::holds_alternative<ClaudeAuth::Authenticated>(m_session.state().authState.get()),
        .text = m_state.text.get() });
}

ComposerButtonState::Action ComposerController::primaryAction(bool fromEnter) const
{
    const ComposerButtonState state = buttonState();
    return fromEnter ? state.enterAction : state.buttonAction;
}

std::optional<SendMessageRequest> ComposerController::takeDraftForSend()
{
    if (!std::holds_alternative<ClaudeAuth::Authenticated>(m_session.state().authState.get()))
        return std::nullopt;
    const ComposerSubmission sent = submission();
    // A message needs words: attachments alone send nothing (the Send button is off then too).
    const QString prompt = QString(sent.text).remove(QChar(0xFFFC)).trimmed();
    if (prompt.isEmpty())
        return std::nullopt;

    SendMessageRequest request;
    request.prompt = prompt;
    request.clearComposer = true;
    request.includeUserMessage = true;
    request.displayPrompt = sent.text.trimmed();
    request.submittedComposerText = sent.text;
    for (const AttachmentItem &attachment : sent.attachments) {
        request.attachmentPaths.append(attachment.url.toLocalFile());
        request.attachmentIDsToClear.insert(attachment.id);
    }
    request.selectedSkills = sent.selectedSkills;
    for (const SkillLibraryItem &skill : sent.selectedSkills)
        request.selectedSkillIDsToClear.insert(skill.id);

    const bool firstMessageOfNewChat = m_conversation.state().isComposingNewThread.get() && m_messages.list().isEmpty()
        && !hasActiveRunInCurrentContext();
    if (!firstMessageOfNewChat)
        m_sounds.playCue(u"messageSend"_s, 1.0);
    request.executionMode
        = isGauntletEnabledForCurrentContext() ? ChatExecutionMode::Gauntlet : ChatExecutionMode::Standard;
    return request;
}

std::optional<ConversationContext::PeerRun> ComposerController::takeRunToStop()
{
    std::optional<ConversationContext::PeerRun> stop;
    if (const std::optional<QUuid> runID = m_context.currentRunID())
        stop = ConversationContext::PeerRun{ .owner = nullptr, .runID = *runID };
    else
        stop = m_context.peerRunOfSelectedThread(); // the thread may run in another window
    if (stop)
        m_sounds.playCue(u"runStopped"_s, 1.0);
    return stop;
}

std::optional<QString> ComposerController::takeSteerText()
{
    const QString prompt = ComposerText::messageText(m_state.text.get());
    if (prompt.isEmpty() && m_state.attachments.get().isEmpty())
        return std::nullopt;
    setComposerText(QString());
    m_sounds.playCue(u"messageSend"_s, 0.72);
    return prompt;
}

std::optional<AIProvider> ComposerController::currentThreadProvider() const
{
    const auto &threadID = m_conversation.state().selectedThreadID.get();
    if (!threadID)
        return std::nullopt;
    if (const auto thread = m_threads.threadSummaryForID(*threadID))
        return thread->provider;
    return std::nullopt;
}

void ComposerController::setGauntletEnabled(bool enabled, const QString &contextKey)
{
    m_metadata.setGauntletFlags(gauntletLinkedContextKeys(contextKey), enabled);
}

QSet<QString> ComposerController::gauntletLinkedContextKeys(const QString &contextKey) const
{
    QSet<QString> keys{ contextKey };
    if (const std::optional<QUuid> contextID = ContextKey::composingContextID(contextKey)) {
        const QString sessionID = m_conversation.state().sessionIDByComposingContext.value(*contextID).trimmed();
        if (!sessionID.isEmpty())
            keys.insert(ContextKey::ofThread(sessionID));
        return keys;
    }
    const std::optional<QString> keyThreadID = ContextKey::threadID(contextKey);
    if (!keyThreadID)
        return keys;

    // Both ways along the hand-offs whose successor is known.
    QList<std::pair<QString, QString>> links;
    for (const RunHandoff &handoff : m_activity.state().handoffByRunID) {
        const QString successor = handoff.successorThreadID.value_or(QString());
        if (!successor.isEmpty() && successor != handoff.predecessorThreadID)
            links.append({ handoff.predecessorThreadID, successor });
    }
    QSet<QString> visited;
    QList<QString> pending{ *keyThreadID };
    while (!pending.isEmpty()) {
        const QString threadID = pending.takeLast();
        if (visited.contains(threadID))
            continue;
        visited.insert(threadID);
        keys.insert(ContextKey::ofThread(threadID));
        for (const auto &[predecessor, successor] : std::as_const(links)) {
            if (predecessor == threadID)
                pending.append(successor);
            else if (successor == threadID)
                pending.append(predecessor);
        }
    }
    return keys;
}

bool ComposerController::isGauntletEnabledForCurrentContext() const
{
    const std::optional<QString> key = m_contexts.currentComposerContextKey();
    return key && m_metadata.state().gauntletEnabledContextKeys.get().contains(*key);
}

void ComposerController::setGauntletEnabledForCurrentContext(bool enabled)
{
    if (const std::optional<QString> key = m_contexts.currentComposerContextKey())
        setGauntletEnabled(enabled, *key);
}

QString ComposerController::placeholderText() const
{
    const AIProvider provider
        = currentThreadProvider().value_or(providerForModelID(m_settings.selectedModelOption().id));
    return ComposerText::placeholderText(
        isGauntletEnabledForCurrentContext(), provider, m_conversation.state().isComposingNewThread.get());
}

QString ComposerController::selectedModelLabel() const
{
    return m_settings.selectedModelOption().label;
}

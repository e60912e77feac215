#include "built_features.h"
#include "item_model_tester.h"
#include "platform/app_paths.h"
#include "test_ports.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/settings/models_view_model.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString token(ComposerText::skillToken);

SkillLibraryItem skill(const QString &name, const QString &summary = QString())
{
    return SkillLibraryItem{ .id = u"installed:"_s + name.toLower(),
        .slug = name.toLower(),
        .displayName = name,
        .markdownPath = std::nullopt,
        .directoryPath = std::nullopt,
        .source = SkillSource::Personal,
        .summary = summary };
}

class Composer : public testing::Test
{
protected:
    Composer() { features.session.setAuthState(ClaudeAuth::Authenticated{}); }

    const ComposerInputState &input() const { return features.composer.state(); }
    ComposerController &composer() { return features.composer; }

    // Opens a new chat of its own (a composing context), as the sidebar's "New chat" does, and
    // returns its id.
    QUuid showNewChat()
    {
        features.conversation.startNewThread(TestEnvironment::scratchHome(), u"home"_s);
        return features.conversation.state().activeComposingContextID.get().value_or(QUuid());
    }
    // Goes back to a new chat through the sidebar row it has once it was sent from.
    void returnToNewChat(const QUuid &context)
    {
        PendingSidebarThread row;
        row.composingContextID = context;
        features.conversation.registerPendingRow(context, row);
        features.conversation.selectComposingContext(context);
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = TestEnvironment::scratchHome() + u"/picked/"_s + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? path : QString();
    }

    TestPorts ports;
    Built<StreamFeatures> features{ ports.services() };
};

// Counts every signal of an object.
class SignalCounter
{
public:
    explicit SignalCounter(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(object, meta->method(i)));
        }
    }
    int count() const
    {
        int total = 0;
        for (const auto &spy : m_spies)
            total += int(spy->count());
        return total;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace

// Typing tells the composer's faces and nobody else; the same text again tells no one and leaves
// the draft alone.
TEST_F(Composer, TypingNotifiesOnlyTheComposer)
{
    showNewChat();
    std::vector<std::unique_ptr<SignalCounter>> others;
    for (QObject *face :
        std::initializer_list<QObject *>{ features.sessionFace, features.modelsFace, features.settingsFace,
            features.sidebarFace, features.conversationFace, features.runsFace, features.gitFace, features.usageFace })
        others.push_back(std::make_unique<SignalCounter>(face));
    QSignalSpy textChanged(features.composerInputFace, &ComposerInputViewModel::textChanged);

    features.composerFace->setComposerText(u"h"_s);
    features.composerFace->setComposerText(u"he"_s);
    EXPECT_EQ(textChanged.count(), 2);
    EXPECT_EQ(features.composerInputFace->text(), u"he"_s);
    for (const auto &counter : others)
        EXPECT_EQ(counter->count(), 0);

    features.conversation.saveDraft(QString()); // the draft goes, the composer's text stays
    features.composerFace->setComposerText(u"he"_s);
    EXPECT_EQ(textChanged.count(), 2);
    EXPECT_TRUE(features.conversation.state().composerDraftByContextKey.isEmpty());
}

// The text follows the composing context as its draft; attachments and skills stay. Emptying the
// text drops the draft.
TEST_F(Composer, DraftsFollowTheContext)
{
    const QUuid first = showNewChat();
    composer().setComposerText(u"first draft"_s);
    composer().setSelectedComposerSkillIDs({ u"installed:review"_s });
    showNewChat();
    EXPECT_EQ(input().text.get(), QString());
    EXPECT_EQ(input().selectedSkillIDs.get(), QStringList{ u"installed:review"_s });
    returnToNewChat(first);
    EXPECT_EQ(input().text.get(), u"first draft"_s);

    composer().setComposerText(QString());
    EXPECT_FALSE(
        features.conversation.state().composerDraftByContextKey.contains(ComposingContextController::draftKey(first)));
}

// The picker opens with a query, stays open while an edit keeps one, closes on an edit without
// one, and closing a closed picker reports false.
TEST_F(Composer, SkillPickerFollowsTheQuery)
{
    showNewChat();
    composer().setComposerText(u"/re"_s);
    composer().updateSkillSearch(ComposerText::Range{ 0, 3 }, u"re"_s);
    EXPECT_TRUE(input().isSkillPickerActive.get());
    composer().setComposerText(u"/rev"_s);
    EXPECT_TRUE(input().isSkillPickerActive.get());
    composer().updateSkillSearch(std::nullopt, std::nullopt);
    EXPECT_FALSE(input().isSkillPickerActive.get());

    composer().updateSkillSearch(ComposerText::Range{ 0, 1 }, QString());
    EXPECT_TRUE(input().isSkillPickerActive.get()); // an empty query opens it too
    EXPECT_TRUE(composer().closeSkillPicker());
    EXPECT_FALSE(input().skillSearchRange.get() || input().skillSearchQuery.get());
    EXPECT_FALSE(composer().closeSkillPicker());
}

// At most 8 suggestions, never a selected skill, matching name, slug or summary in any case.
TEST_F(Composer, SuggestionsMatchAndAreCapped)
{
    ItemModelTester tester(features.composerFace->skillSuggestions());
    QList<SkillLibraryItem> installed;
    for (int i = 0; i < 12; ++i)
        installed.append(skill(u"Skill%1"_s.arg(i)));
    installed.append(skill(u"Deploy"_s, u"Ships the Release build"_s));
    composer().offerInstalledSkills(installed);
    composer().setSelectedComposerSkillIDs({ u"installed:skill0"_s });

    composer().updateSkillSearch(ComposerText::Range{ 0, 1 }, QString());
    QList<SkillLibraryItem> suggestions = composer().skillPickerSuggestions();
    ASSERT_EQ(suggestions.size(), 8);
    EXPECT_EQ(suggestions.first().displayName, u"Skill1"_s);

    composer().updateSkillSearch(ComposerText::Range{ 0, 8 }, u"RELEASE"_s);
    suggestions = composer().skillPickerSuggestions();
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(suggestions.first().displayName, u"Deploy"_s);

    EXPECT_EQ(features.composerFace->skillSuggestions()->count(), 1);
    EXPECT_EQ(features.composerFace->highlightedSuggestionID(), u"installed:deploy"_s);
    composer().updateSkillSearch(std::nullopt, std::nullopt);
    EXPECT_EQ(features.composerFace->skillSuggestions()->count(), 0);
}

// A picked skill replaces the query by a token and is selected at the token's place among the
// tokens; a pick that no longer fits changes nothing.
TEST_F(Composer, PickingASkillPlacesItsToken)
{
    const SkillLibraryItem review = skill(u"Review"_s);
    composer().offerInstalledSkills({ skill(u"A"_s), skill(u"B"_s), skill(u"C"_s), review });
    const QUuid context = showNewChat();

    struct Case {
        QString text;
        QStringList ids;
        ComposerText::Range range;
        QString expectedText;
        QStringList expectedIDs;
    };
    const Case cases[] = {
        { token + token + u" /re x"_s, { u"installed:a"_s, u"installed:b"_s, u"installed:c"_s }, { 3, 3 },
            token + token + u" "_s + token + u" x"_s,
            { u"installed:a"_s, u"installed:b"_s, u"installed:review"_s, u"installed:c"_s } },
        // More tokens than ids: the id goes to the end.
        { token + token + token + u"/r"_s, { u"installed:a"_s }, { 3, 2 }, token + token + token + token,
            { u"installed:a"_s, u"installed:review"_s } },
    };
    for (const Case &c : cases) {
        composer().setComposerText(c.text);
        composer().setSelectedComposerSkillIDs(c.ids);
        composer().updateSkillSearch(c.range, u"re"_s);
        composer().applySkillPickerSelection(review);
        EXPECT_EQ(input().text.get(), c.expectedText);
        EXPECT_EQ(input().selectedSkillIDs.get(), c.expectedIDs);
        EXPECT_FALSE(input().isSkillPickerActive.get());
        EXPECT_EQ(features.conversation.state().composerDraftByContextKey.value(
                      ComposingContextController::draftKey(context)),
            c.expectedText);
    }

    composer().setComposerText(u"/re"_s);
    composer().setSelectedComposerSkillIDs({});
    composer().updateSkillSearch(ComposerText::Range{ 0, 9 }, u"re"_s); // past the end of the text
    composer().applySkillPickerSelection(review);
    composer().updateSkillSearch(ComposerText::Range{ 0, 3 }, u"re"_s);
    composer().applySkillPickerSelection(skill(u"NotInstalled"_s));
    EXPECT_EQ(input().text.get(), u"/re"_s);
    EXPECT_TRUE(input().selectedSkillIDs.get().isEmpty());
    EXPECT_TRUE(input().isSkillPickerActive.get());
}

// Picked files are copied into the store off the GUI thread and appear when the copy is done; a
// folder is passed over, a file that cannot be copied says so in the status line.
TEST_F(Composer, AttachmentsAppearWhenCopied)
{
    ItemModelTester tester(features.composerInputFace->attachments());
    const QString picture = writeFile(u"shot.png"_s, "not really a png");
    const QString folder = TestEnvironment::scratchHome() + u"/picked/folder"_s;
    QDir().mkpath(folder);
    const QString missing = TestEnvironment::scratchHome() + u"/picked/gone.txt"_s;

    const int accepted = composer().addComposerAttachments({ QUrl::fromLocalFile(picture), QUrl::fromLocalFile(folder),
        QUrl::fromLocalFile(missing), QUrl(u"https://example.com/x.png"_s) });
    EXPECT_EQ(accepted, 3);
    settleBackgroundWork();

    const QList<AttachmentItem> items = input().attachments.get();
    ASSERT_EQ(items.size(), 1);
    const QString copy = items.first().url.toLocalFile();
    EXPECT_TRUE(copy.startsWith(AppPaths::dataPath(u"Attachments/"_s))) << copy.toStdString();
    EXPECT_TRUE(copy.endsWith(u"/shot.png"_s));
    EXPECT_EQ(features.session.state().statusText.get(), u"Could not attach gone.txt"_s);

    ComposerAttachmentModel *model = features.composerInputFace->attachments();
    ASSERT_EQ(model->count(), 1);
    EXPECT_EQ(model->index(0).data(ComposerAttachmentModel::FileNameRole).toString(), u"shot.png"_s);
    EXPECT_TRUE(model->index(0).data(ComposerAttachmentModel::IsImageRole).toBool());

    features.composerFace->removeComposerAttachment(items.first().id.toString());
    EXPECT_TRUE(input().attachments.get().isEmpty());
}

// After a send took the composer's content, a text edited since stays; the sent attachments and
// skills leave, those added since stay.
TEST_F(Composer, ClearingWhatWasSent)
{
    showNewChat();
    const AttachmentItem sent{ QUuid::createUuid(), QUrl::fromLocalFile(u"/a"_s), nullptr };
    const AttachmentItem later{ QUuid::createUuid(), QUrl::fromLocalFile(u"/b"_s), nullptr };
    composer().appendAttachments({ sent, later });
    composer().setSelectedComposerSkillIDs({ u"s1"_s, u"s2"_s });
    composer().setComposerText(u"edited after send"_s);

    composer().clearSentComposerInput(u"what was sent"_s, { sent.id }, { u"s1"_s });
    EXPECT_EQ(input().text.get(), u"edited after send"_s);
    ASSERT_EQ(input().attachments.get().size(), 1);
    EXPECT_EQ(input().attachments.get().first().id, later.id);
    EXPECT_EQ(input().selectedSkillIDs.get(), QStringList{ u"s2"_s });

    composer().clearSentComposerInput(u"edited after send"_s, {}, {});
    EXPECT_EQ(input().text.get(), QString());
}

// Enter and the circular button, decided at the moment: no run sends what the composer holds (it
// stays until the send takes it); a run with text steers (the text, tokens removed, leaves the
// composer, with the send cue a little softer than a send's); a run without text stops from the
// button, and Enter's steer takes nothing then.
TEST_F(Composer, EnterAndButtonSendSteerOrStop)
{
    using Action = ComposerButtonState::Action;
    QList<std::pair<QString, double>> cues;
    QObject::connect(&features.sounds, &SoundRequests::cueRequested, [&](const QString &cue, double volume) {
        cues.append({ cue, volume });
    });
    const QUuid context = showNewChat();
    QSignalSpy buttonChanged(features.composerFace, &ComposerViewModel::buttonStateChanged);

    composer().setComposerText(u"hello"_s);
    EXPECT_EQ(composer().primaryAction(true), Action::Send);
    EXPECT_EQ(composer().primaryAction(false), Action::Send);
    const std::optional<SendMessageRequest> draft = composer().takeDraftForSend();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->prompt, u"hello"_s);
    EXPECT_TRUE(draft->clearComposer);
    EXPECT_EQ(draft->submittedComposerText, u"hello"_s);
    EXPECT_EQ(input().text.get(), u"hello"_s);
    EXPECT_TRUE(cues.isEmpty()); // the first message of a new chat
    EXPECT_EQ(features.composerFace->sendButtonTitle(), u"Send (Enter)"_s);

    const QUuid run = QUuid::createUuid();
    features.activity.startInComposingContext(run, context);
    features.activity.setGenerating(true);
    EXPECT_TRUE(features.composerFace->hasActiveRunInCurrentContext());
    EXPECT_EQ(features.composerFace->sendButtonTitle(), u"Steer response"_s);
    EXPECT_FALSE(features.composerFace->showsStopButton());
    composer().setComposerText(u" also "_s + token + u"this "_s);
    EXPECT_EQ(composer().primaryAction(true), Action::Steer);
    EXPECT_EQ(composer().primaryAction(false), Action::Steer);
    EXPECT_EQ(composer().takeSteerText(), u"also this"_s);
    EXPECT_EQ(cues, (QList<std::pair<QString, double>>{ { u"messageSend"_s, 0.72 } }));
    EXPECT_EQ(input().text.get(), QString());
    EXPECT_TRUE(features.composerFace->showsStopButton());
    EXPECT_EQ(features.composerFace->sendButtonTitle(), u"Stop response"_s);

    EXPECT_EQ(composer().primaryAction(true), Action::Steer);
    EXPECT_EQ(composer().takeSteerText(), std::nullopt);
    EXPECT_EQ(composer().primaryAction(false), Action::Stop);
    const std::optional<ConversationContext::PeerRun> stop = composer().takeRunToStop();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->runID, run);
    EXPECT_EQ(stop->owner, nullptr); // this window's own run
    EXPECT_EQ(cues.size(), 2);
    EXPECT_EQ(cues.last().first, u"runStopped"_s);
    EXPECT_GE(buttonChanged.count(), 3);
}

// The composer's model selection shows the window's models, effort, sign-ins and Gauntlet mode as
// they change, and its picks change them.
TEST_F(Composer, ModelSelectionFollowsTheWindowAndPicksChangeIt)
{
    showNewChat();
    ModelSelection &selection = *features.composerFace->modelSelection();
    ModelsViewModel &models = *features.modelsFace;
    const QVariantList available = models.availableModels();
    ASSERT_GE(available.size(), 2);
    EXPECT_EQ(selection.availableModelEntries().size(), available.size());
    const QString first = available.at(0).toMap().value(u"id"_s).toString();
    const QString second = available.at(1).toMap().value(u"id"_s).toString();

    models.setSelectedModelID(first);
    EXPECT_EQ(selection.selectedModelID(), first);
    selection.commitModel(second);
    EXPECT_EQ(models.selectedModelID(), second);
    EXPECT_EQ(selection.selectedModelID(), second);

    models.setSelectedEffort(u"low"_s);
    EXPECT_EQ(selection.selectedEffortName(), u"low"_s);
    Q_EMIT selection.effortPicked(u"high"_s);
    EXPECT_EQ(models.selectedEffort(), u"high"_s);

    features.session.markProviderNeedsAuth(AIProvider::Codex);
    EXPECT_EQ(selection.providersNeedingAuth(), QSet<AIProvider>{ AIProvider::Codex });
    features.session.clearProviderNeedsAuth(AIProvider::Codex);
    EXPECT_TRUE(selection.providersNeedingAuth().isEmpty());

    EXPECT_FALSE(selection.isGauntletActive());
    selection.confirmGauntletLaunch();
    EXPECT_TRUE(features.composerFace->isGauntletEnabled());
    EXPECT_TRUE(selection.isGauntletActive());
    selection.releaseGauntlet();
    EXPECT_FALSE(selection.isGauntletActive());
}

// A steer with nothing to send (white space, tokens only) takes nothing and leaves the composer
// as it is; a send needs words too.
TEST_F(Composer, SteeringOrSendingNothingKeepsTheComposer)
{
    const QUuid context = showNewChat();
    composer().setComposerText(u"  "_s + token + u" "_s);
    EXPECT_EQ(composer().takeDraftForSend(), std::nullopt);
    features.activity.startInComposingContext(QUuid::createUuid(), context);
    EXPECT_EQ(composer().takeSteerText(), std::nullopt);
    EXPECT_EQ(input().text.get(), u"  "_s + token + u" "_s);
}

// The steer queue of the conversation on screen: listed oldest first (equal times by id), taken
// out one by one, trimmed to the newest when queueing is switched off.
TEST_F(Composer, SteerQueueOperations)
{
    SteerQueueController &queue = features.steerQueue;
    EXPECT_TRUE(queue.pendingSteerInstructions().isEmpty()); // no conversation, no queue
    const QUuid context = showNewChat();
    const QString key = ComposingContextController::draftKey(context);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const PendingSteerInstruction late{ QUuid::fromString(u"00000000-0000-0000-0000-00000000000a"_s), u"late"_s,
        at.addSecs(5) };
    const PendingSteerInstruction b{ QUuid::fromString(u"00000000-0000-0000-0000-00000000000b"_s), u"b"_s, at };
    const PendingSteerInstruction a{ QUuid::fromString(u"00000000-0000-0000-0000-000000000001"_s), u"a"_s, at };
    const auto &queues = features.conversation.state().pendingSteerInstructionsByContextKey;
    features.conversation.setSteerQueue(key, { late, b, a });

    QList<PendingSteerInstruction> listed = queue.pendingSteerInstructions();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.at(0).prompt, u"a"_s);
    EXPECT_EQ(listed.at(1).prompt, u"b"_s);
    EXPECT_EQ(listed.at(2).prompt, u"late"_s);

    EXPECT_EQ(queue.takeInstruction(QUuid::createUuid()), std::nullopt); // not queued: nothing
    const std::optional<PendingSteerInstruction> taken = queue.takeInstruction(b.id);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->prompt, u"b"_s);
    EXPECT_EQ(queue.pendingSteerInstructions(), (QList<PendingSteerInstruction>{ a, late }));
    composer().setComposerText(u"typed"_s);
    queue.movePendingSteerInstructionToComposer(a.id);
    EXPECT_EQ(input().text.get(), u"a"_s);
    EXPECT_EQ(features.session.state().statusText.get(), u"Steer message moved to composer"_s);
    queue.removePendingSteerInstruction(late.id);
    EXPECT_FALSE(queues.get().contains(key)); // an empty queue leaves no entry

    features.conversation.setSteerQueue(key, { a, b, late });
    ASSERT_TRUE(features.settings.state().isSteerQueueingEnabled.get());
    queue.toggleSteerQueueing();
    EXPECT_EQ(queues.get().value(key), QList<PendingSteerInstruction>{ late });
    EXPECT_EQ(features.session.state().statusText.get(), u"Queueing disabled"_s);
    queue.toggleSteerQueueing();
    EXPECT_EQ(queues.get().value(key), QList<PendingSteerInstruction>{ late });
    EXPECT_EQ(features.session.state().statusText.get(), u"Queueing enabled"_s);
}

// The provider controls: the reasoning switch of the selected model's route, the detail shown
// for a provider, the challenge that keeps the one on screen, and the throttled usage refresh.
TEST_F(Composer, ProviderControls)
{
    ProviderSettingsController &providers = features.providerSettings;
    const PreferencesState &preferences = features.settings.state();
    features.session.setKimiModalConnected(true);
    features.settings.setClaudeModels(claudeModelCatalog());
    features.settings.selectModel(kimiModalModelCatalog().first().id);
    ASSERT_EQ(preferences.selectedModelID.get(), kimiModalModelCatalog().first().id);
    providers.setSelectedModelReasoningEnabled(false);
    EXPECT_FALSE(preferences.isKimiModalReasoningEnabled.get());
    EXPECT_TRUE(preferences.isKimiReasoningEnabled.get());

    const SessionState &session = features.session.state();
    features.session.setAuthStatusNote(u"Signed out of Claude"_s);
    EXPECT_EQ(providers.providerAuthDetail(AIProvider::Claude), u"Signed out of Claude"_s);
    EXPECT_EQ(providers.providerAuthDetail(AIProvider::KimiModal), QString());
    features.auth.presentProviderAuthChallenge(
        AIProvider::Codex, ProviderAuthChallenge::Origin::Send, u"  "_s, QString());
    EXPECT_EQ(providers.providerAuthDetail(AIProvider::Codex), session.codexConnectionDetail.get());
    const QUuid first = session.providerAuthChallenge.get()->id;
    features.auth.presentProviderAuthChallenge(
        AIProvider::Codex, ProviderAuthChallenge::Origin::Session, u"expired"_s, u"retry this"_s);
    EXPECT_EQ(session.providerAuthChallenge.get()->id, first);
    EXPECT_EQ(session.providerAuthChallenge.get()->pendingPrompt, u"retry this"_s);
    EXPECT_EQ(providers.providerAuthDetail(AIProvider::Codex), u"expired"_s);
    EXPECT_TRUE(session.providersNeedingAuth.get().contains(AIProvider::Codex));

    int refreshes = 0;
    features.usage.refreshUsageData = [&](bool, bool fresh, const std::function<void()> &finished) {
        refreshes += fresh ? 1 : 0;
        finished();
    };
    for (int i = 0; i < 3; ++i) {
        providers.refreshUsageIfStale();
        ports.clock->advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(refreshes, 1);
    ports.clock->advance(std::chrono::seconds(1));
    providers.refreshUsageIfStale();
    EXPECT_EQ(refreshes, 2);
}

// Kimi K3 Modal: a failed save changes nothing; a save connects the route; disconnecting while
// its model is selected falls back to the default Claude model.
TEST_F(Composer, KimiModalConnection)
{
    ProviderSettingsController &providers = features.providerSettings;
    std::optional<std::optional<QString>> outcome;
    const auto done = [&](std::optional<QString> error) { outcome = error; };

    ports.credentials->saveFailure = KimiModalCredentialStore::KimiModalCredentialError{
        KimiModalCredentialStore::KimiModalCredentialError::Kind::Keychain, Keychain::KeychainError::AccessDenied
    };
    providers.saveKimiModalCredentials(u"id"_s, u"secret"_s, done);
    settleBackgroundWork();
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_FALSE(features.session.state().isKimiModalConnected.get());

    ports.credentials->saveFailure.reset();
    outcome.reset();
    providers.saveKimiModalCredentials(u"id"_s, u"secret"_s, done);
    settleBackgroundWork();
    ASSERT_TRUE(outcome && !*outcome);
    EXPECT_TRUE(features.session.state().isKimiModalConnected.get());
    EXPECT_EQ(features.session.state().statusText.get(), u"Kimi K3 Modal connected"_s);
    const auto &models = features.settings.state().availableModels.get();
    ASSERT_TRUE(
        std::ranges::any_of(models, [](const ClaudeModelOption &m) { return m.id.startsWith(u"kimi-modal-"_s); }));

    features.settings.selectModel(u"kimi-modal-k3"_s);
    providers.disconnectKimiModal();
    settleBackgroundWork();
    EXPECT_FALSE(features.session.state().isKimiModalConnected.get());
    EXPECT_FALSE(ports.credentials->kimiModal);
    EXPECT_EQ(features.settings.state().selectedModelID.get(), u"claude-sonnet-5-5"_s);
    EXPECT_TRUE(std::ranges::none_of(features.settings.state().availableModels.get(),
        [](const ClaudeModelOption &m) { return m.id.startsWith(u"kimi-modal-"_s); }));
}

// Kimi Code: a blank key is refused with the store's sentence and connects nothing; a key is
// stored and connects the route, which clears its sign-in mark.
TEST_F(Composer, KimiCodeConnection)
{
    ProviderSettingsController &providers = features.providerSettings;
    std::optional<std::optional<QString>> outcome;
    const auto done = [&](std::optional<QString> error) { outcome = error; };
    features.session.markProviderNeedsAuth(AIProvider::Kimi);

    providers.connectKimiCode(u"  "_s, done);
    settleBackgroundWork();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, u"Enter a Kimi Code API key."_s);
    EXPECT_FALSE(features.session.state().isKimiConnected.get());

    outcome.reset();
    providers.connectKimiCode(u"sk-kimi-test"_s, done);
    settleBackgroundWork();
    ASSERT_TRUE(outcome && !*outcome);
    EXPECT_TRUE(ports.credentials->kimiKey);
    EXPECT_TRUE(features.session.state().isKimiConnected.get());
    EXPECT_FALSE(features.session.state().providersNeedingAuth.get().contains(AIProvider::Kimi));
    EXPECT_EQ(features.session.state().statusText.get(), u"Kimi Code connected"_s);
}

TEST_F(Composer, GauntletFollowsLinkedContexts)
{
    const QUuid context = QUuid::createUuid();
    const QString draftKey = u"draft:"_s + context.toString(QUuid::WithoutBraces).toUpper();
    features.conversation.setComposingSession(context, u" S1 "_s);
    features.composer.setGauntletEnabled(true, draftKey);
    EXPECT_EQ(features.metadata.state().gauntletEnabledContextKeys.get(), (QSet<QString>{ draftKey, u"thread:S1"_s }));
    EXPECT_EQ(features.metadata.entry(u"S1"_s).isGauntletEnabled, true);

    const QUuid handoffRun = QUuid::createUuid();
    features.activity.startHandoff(handoffRun, u"A"_s, u"Old title"_s);
    features.activity.noteHandoffSuccessor(handoffRun, u"B"_s);
    features.composer.setGauntletEnabled(true, u"thread:B"_s);
    EXPECT_TRUE(features.metadata.state().gauntletEnabledContextKeys.get().contains(u"thread:A"_s));
    EXPECT_EQ(features.metadata.entry(u"A"_s).isGauntletEnabled, true);
    EXPECT_EQ(features.metadata.entry(u"B"_s).isGauntletEnabled, true);

    features.metadata.carryGauntletFlagBetweenThreads(u"A"_s, u"C"_s);
    EXPECT_EQ(features.metadata.entry(u"C"_s).isGauntletEnabled, true);
    features.composer.setGauntletEnabled(false, u"thread:"_s);
    EXPECT_FALSE(features.metadata.state().threadMetadata.threads.contains(QString()))
        << "an empty thread id has no entry";
}

#include "app/window_qml_plugins.h"
#include "live_run_support.h"
#include "new_chat_test_support.h"
#include "platform/preferences.h"
#include "storage/model_picker_lists.h"
#include "test_environment.h"
#include "ui/conversation/conversation_pane_item.h"
#include "ui/effects/render_capabilities.h"
#include "ui/newchat/new_chat_coalescence_rules.h"
#include "ui/newchat/new_chat_project_selector_model.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "window_driver.h"

#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace {

// The shortest part of `name`, two letters at least, that none of `paths` holds in any case; empty
// when each part is in one of them.
QString partAbsentFrom(const QString &name, const QStringList &paths)
{
    for (qsizetype length = 2; length <= name.size(); ++length) {
        for (qsizetype from = 0; from + length <= name.size(); ++from) {
            const QString part = name.mid(from, length);
            if (std::ranges::none_of(
                    paths, [&](const QString &path) { return path.contains(part, Qt::CaseInsensitive); }))
                return part;
        }
    }
    return {};
}

// A signed-in window composing a new chat, whose sends run the real claude against the loopback
// mock (every request body kept); the composer's model selector and the new-chat stage's project
// picker are driven with mouse and key events.
class ChoiceWindow : public LiveRunWindow, protected WindowDriver
{
protected:
    ChoiceWindow()
        : WindowDriver(u"choice-"_s)
    { }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }

    void start()
    {
        ASSERT_NO_FATAL_FAILURE(
            startWindowWith({ .arguments = { u"--text"_s, u"Done."_s }, .keepRequestBodies = true }));
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
        ASSERT_TRUE(activate());
    }

    bool activate() { return WindowActivation::activate(window, 60s); }

    bool selectorPresented() const { return named(u"composerModelSelector"_s)->property("isPresented").toBool(); }

    // Both wheels rest where they settled.
    bool wheelsAtRest() const
    {
        return waitUntil([&] {
            QQuickItem *picker = named(u"modelWheelPicker"_s);
            if (!picker || picker->height() != 264)
                return false;
            for (const QString &name : { u"modelPickerSourceWheel"_s, u"modelPickerModelWheel"_s }) {
                QQuickItem *wheel = named(name);
                if (!wheel)
                    continue;
                const QObject *motion = wheel->property("motion").value<QObject *>();
                if (qAbs(wheel->property("shownPosition").toDouble() - motion->property("position").toDouble()) > 0.001)
                    return false;
            }
            return true;
        });
    }

    // A click on the capsule, then on the popover's model row.
    void openWheel()
    {
        ASSERT_TRUE(clickWhenStill(u"composerModelSelectorFace"_s));
        ASSERT_TRUE(waitUntil([&] { return selectorPresented(); }));
        ASSERT_TRUE(clickWhenStill(u"modelWheelPickerRow"_s));
        ASSERT_TRUE(waitUntil([&] { return named(u"modelPickerModelWheel"_s); }));
        ASSERT_TRUE(wheelsAtRest());
    }

    void wheelNotch(const QString &name, int delta)
    {
        ASSERT_TRUE(wheelsAtRest());
        QQuickItem *target = named(name);
        ASSERT_TRUE(target);
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }

    QString selectedModelID() const { return m_vm->settingsFeature().state().selectedModelID.get(); }

    // The request bodies of the mock that carry the prompt.
    QList<QJsonObject> requestsWith(const QString &prompt) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &body : m_mock->requestBodies()) {
            if (QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)).contains(prompt))
                found.append(body);
        }
        return found;
    }

    NewChatProjectSelectorModel *projectSelector() const
    {
        return qobject_cast<NewChatProjectSelectorModel *>(
            named(u"conversationPane"_s)->findChild<QObject *>(u"newChatProjectSelector"_s));
    }
};

} // namespace

// The capsule opens the panel; a notch of the mouse wheel and a key move the model wheel, each
// committing at once; the slider's first stop picks the lowest effort. The send runs claude with
// that model and effort, and the model becomes the newest recent.
TEST_F(ChoiceWindow, SelectorPicksTheModelAndEffortTheRunGets)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString before = selectedModelID();
    ASSERT_NO_FATAL_FAILURE(openWheel());

    ASSERT_NO_FATAL_FAILURE(wheelNotch(u"modelPickerModelWheel"_s, -120));
    ASSERT_TRUE(waitUntil([&] { return selectedModelID() != before; })) << "a notch commits the next model";
    const QString notched = selectedModelID();
    ASSERT_TRUE(wheelsAtRest());
    ASSERT_TRUE(pressKeyAndWait(Qt::Key_Down, [&] { return selectedModelID() != notched; }))
        << "Down commits the next model";
    const ClaudeModelOption picked = m_vm->settingsFeature().selectedModelOption();
    ASSERT_FALSE(picked.supportedEfforts.isEmpty());

    // The slider's first stop: the lowest effort, which every claude accepts as it stands.
    QQuickItem *slider = named(u"reasoningPickerSurface"_s);
    ASSERT_TRUE(slider);
    const ClaudeEffort lowest = picked.supportedEfforts.first();
    ASSERT_NE(m_vm->settingsFeature().state().selectedEffort.get(), lowest);
    click(slider, QPointF(20, slider->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return m_vm->settingsFeature().state().selectedEffort.get() == lowest; }));
    shot(u"selector-panel"_s);

    ASSERT_TRUE(pressKeyAndWait(Qt::Key_Return, [&] { return !selectorPresented(); }))
        << "Return is done: the popover closes";

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"which model"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<QJsonObject> requests = requestsWith(u"which model"_s);
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().value(u"model"_s).toString(), picked.cliArgument);
    EXPECT_EQ(requests.first().value(u"output_config"_s).toObject().value(u"effort"_s).toString(), rawValue(lowest));
    EXPECT_TRUE(Preferences::instance().value(Preferences::modelPickerRecents).startsWith(picked.id));
}

// Codex is not connected in this window: its source offers the sign-in, which raises Codex's
// challenge as one of choosing a model; the selection stays.
TEST_F(ChoiceWindow, SignedOutProviderRaisesItsChallenge)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString before = selectedModelID();
    ASSERT_NO_FATAL_FAILURE(openWheel());
    ASSERT_TRUE(pressKeyAndWait(Qt::Key_Right, [&] { return named(u"modelPickerSignInPrompt"_s) != nullptr; }))
        << "Right moves to the wheel's next provider, which offers Codex's sign-in";
    ASSERT_TRUE(clickWhenStill(u"modelPickerSignInPrompt"_s));
    ASSERT_TRUE(waitUntil([&] { return m_vm->sessionFeature().state().providerAuthChallenge.get().has_value(); }));
    const ProviderAuthChallenge challenge = *m_vm->sessionFeature().state().providerAuthChallenge.get();
    EXPECT_EQ(challenge.provider, AIProvider::Codex);
    EXPECT_EQ(challenge.origin, ProviderAuthChallenge::Origin::ModelSelection);
    EXPECT_TRUE(waitUntil([&] { return !selectorPresented(); }));
    EXPECT_EQ(selectedModelID(), before);
}

// A new chat opens on the stage. The selector's picker lists the project folders; typing filters
// them, arrows and Return choose one, and the message sent runs there. A folder from the chooser
// joins the list and becomes the new chat's project.
TEST_F(ChoiceWindow, StagePickerChoosesTheFolderTheRunWorksIn)
{
    const QString other = TestEnvironment::scratchHome() + u"/projects/zephyr"_s;
    QDir().mkpath(other);
    // The filter matches a folder's path as well as its title, and both folders lie in the scratch
    // home, whose name is random: the filter typed is a part of zephyr's name that neither the
    // other folder's path nor the scratch home's holds.
    const QString filter = partAbsentFrom(u"zephyr"_s, { m_project });
    ASSERT_FALSE(filter.isEmpty()) << "every part of \"zephyr\" is in " << m_project.toStdString();
    ASSERT_NO_FATAL_FAILURE(start());
    m_vm->threadsFeature().addProjectToSidebar(m_project);
    m_vm->threadsFeature().addProjectToSidebar(other);
    m_vm->threadsFeature().startNewThread(m_project);
    ASSERT_TRUE(waitUntil([&] { return named(u"projectSelectorButton"_s); }));
    EXPECT_TRUE(named(u"newChatHero"_s));
    NewChatProjectSelectorModel *selector = projectSelector();
    ASSERT_TRUE(selector);
    ASSERT_TRUE(waitUntil([&] { return selector->projectTitle() == u"app"_s; }));
    // The hero's elements have entered (the selector last).
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *entered = named(u"projectSelector"_s);
        for (; entered && entered->opacity() > 0.99; entered = entered->parentItem()) { }
        return !entered;
    }));
    shot(u"new-chat-stage"_s);

    ASSERT_TRUE(clickWhenStill(u"projectSelectorButton"_s));
    QQuickItem *search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = named(u"projectSearchField"_s)) && search->hasActiveFocus(); }));
    EXPECT_GE(selector->picker()->rowCount(), 2);
    shot(u"project-picker"_s);
    for (const QChar character : filter)
        QTest::keyClick(window, character.toLatin1());
    ASSERT_TRUE(waitUntil([&] { return selector->picker()->rowCount() == 1; }))
        << "\"" << filter.toStdString() << "\" leaves zephyr alone; field "
        << search->property("text").toString().toStdString() << ", query " << selector->picker()->query().toStdString()
        << ", rows " << selector->picker()->rowCount() << ", picker " << selector->showsPicker();
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_vm->conversationFeature().state().activeFolderProjectPath.get() == other; }));
    EXPECT_FALSE(selector->showsPicker());
    EXPECT_EQ(selector->projectTitle(), u"zephyr"_s);

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"where am I"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<QJsonObject> requests = requestsWith(u"where am I"_s);
    ASSERT_FALSE(requests.isEmpty());
    const QString body = QString::fromUtf8(QJsonDocument(requests.first()).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(body.contains(u"Primary working directory: "_s + other + u"\\n"_s))
        << "the run works in the folder chosen";
}

// Without project folders listed the capsule asks the chooser at once (with some, the picker's add
// row does); the folder chosen is listed and the new chat runs in it.
TEST_F(ChoiceWindow, ChooserFolderJoinsTheListAndBecomesTheProject)
{
    const QString chosen = TestEnvironment::scratchHome() + u"/projects/fresh"_s;
    QDir().mkpath(chosen);
    ASSERT_NO_FATAL_FAILURE(start());
    FakeFolderChooser chooser;
    QQuickItem *pane = named(u"conversationPane"_s);
    pane->setProperty("folderChooser", QVariant::fromValue(&chooser));
    ASSERT_TRUE(clickWhenStill(u"projectSelectorButton"_s));
    ASSERT_TRUE(waitUntil([&] { return chooser.isAsking() || named(u"addProjectRow"_s); }));
    if (!chooser.isAsking()) {
        ASSERT_TRUE(clickWhenStill(u"addProjectRow"_s));
    }
    ASSERT_TRUE(waitUntil([&] { return chooser.isAsking(); }));
    chooser.answer(chosen + u'/');
    EXPECT_EQ(m_vm->conversationFeature().state().activeFolderProjectPath.get(), chosen);
    const QList<ClaudeThreadFolder> &folders = m_vm->threadsFeature().state().folders.get();
    EXPECT_TRUE(std::ranges::any_of(folders, [&](const auto &folder) { return folder.projectPath == chosen; }));
    EXPECT_EQ(projectSelector()->projectTitle(), u"fresh"_s);
    pane->setProperty("folderChooser", QVariant::fromValue<QObject *>(nullptr));
}

// A new chat's folder that is not there (moved since its chats were written, or none chosen on a
// fresh home, where the capsule reads "Add Project") runs nothing: the picker marks the moved
// folder, Return keeps the message in the composer, no agent is started anywhere, and the window
// says why.
TEST_F(ChoiceWindow, MissingStageFolderRunsNothingAndSaysSo)
{
    const QString moved = TestEnvironment::scratchHome() + u"/projects/moved"_s;
    QDir().mkpath(moved);
    ASSERT_NO_FATAL_FAILURE(start());
    m_vm->threadsFeature().addProjectToSidebar(m_project);
    m_vm->threadsFeature().addProjectToSidebar(moved);
    NewChatProjectSelectorModel *selector = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (selector = projectSelector()) != nullptr; }));
    ASSERT_TRUE(QDir(moved).removeRecursively());

    const struct {
        const char *name;
        QString folder;
        QString status;
    } cases[] = {
        { "Moved", moved, u"The folder ~/projects/moved is missing. Choose another project for this chat."_s },
        { "NoneChosen", QString(), u"Choose a project folder for this chat first."_s },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        m_vm->threadsFeature().startNewThread(test.folder);
        if (!test.folder.isEmpty()) {
            ASSERT_TRUE(clickWhenStill(u"projectSelectorButton"_s));
            ASSERT_TRUE(waitUntil([&] { return selector->showsPicker() && selector->picker()->rowCount() == 2; }));
            NewChatProjectPickerModel *picker = selector->picker();
            for (int row = 0; row < picker->rowCount(); ++row) {
                const QModelIndex index = picker->index(row);
                EXPECT_EQ(index.data(NewChatProjectPickerModel::IsMissingRole).toBool(),
                    index.data(NewChatProjectPickerModel::FullPathRole).toString() == moved);
            }
            EXPECT_TRUE(waitUntil([&] { return named(u"projectRowMissingMark"_s); })) << "the row says so";
            shot(u"picker-missing-folder"_s);
            selector->setShowsPicker(false);
        }

        const QString prompt = u"run where %1"_s.arg(QString::fromLatin1(test.name).toLower());
        ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, prompt, false));
        QQuickItem *status = named(u"windowStatusLine"_s);
        ASSERT_TRUE(status);
        ASSERT_TRUE(
            pressKeyAndWait(Qt::Key_Return, [&] { return status->property("text").toString() == test.status; }));
        shot(u"missing-folder-"_s + QString::fromLatin1(test.name));
        EXPECT_TRUE(m_vm->runsFeature().state().runs.isEmpty()) << "no agent is started";
        EXPECT_EQ(m_vm->composerController().state().text.get(), prompt) << "the message stays to be sent";
        EXPECT_TRUE(requestsWith(prompt).isEmpty());
        // The reason stands in full where the user pressed Return: at the composer, read by a
        // screen reader too, until the text changes.
        QQuickItem *refusal = named(u"composerRefusal"_s);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(waitUntil([&] { return refusal->isVisible() && refusal->height() > 0; }));
        EXPECT_EQ(refusal->property("text").toString(), test.status);
        EXPECT_FALSE(refusal->property("truncated").toBool());
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(refusal);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), test.status);
        QQuickItem *composerItem = named(u"composer"_s);
        ASSERT_TRUE(composerItem);
        const QRectF composer = composerItem->mapRectToScene(QRectF(QPointF(0, 0), composerItem->size()));
        EXPECT_TRUE(composer.contains(refusal->mapRectToScene(QRectF(QPointF(0, 0), refusal->size()))));
        m_vm->composerController().setComposerText(QString());
        EXPECT_TRUE(waitUntil([&] { return !refusal->isVisible(); }));
    }
}

// With effects on, the pane hands the stage's hand-off the transcript page's catcher: it finds the
// first message's bubble on the page and cuts it into particles that land where the bubble lies.
// With plain effects the pane asks for no capture at all.
TEST_F(ChoiceWindow, PageCatchesTheFirstBubbleWhereEffectsRun)
{
    const bool plain = RenderCapabilities::instance().usesPlainEffects();
    RenderCapabilities::instance().setUsesPlainEffects(false);
    const auto restore = qScopeGuard([plain] { RenderCapabilities::instance().setUsesPlainEffects(plain); });
    ASSERT_NO_FATAL_FAILURE(start());
    const auto *pane = qobject_cast<ConversationPaneItem *>(named(u"conversationPane"_s));
    ASSERT_TRUE(pane);
    NewChatHandoff *handoff = pane->parts()->handoff();
    ASSERT_TRUE(waitUntil([&] { return pane->firstMessageCapturer(); })) << "the page is shown";

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"assemble me"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(waitUntil([&] { return pageText().contains(u"Done."_s); }));
    // The send's own hand-off may catch the bubble and veil it while its particles fly: the test
    // catches it once that sequence is over and the bubble shows again.
    ASSERT_TRUE(waitUntil([&] { return !handoff->isNewChatBridgeVisible() && !handoff->isFirstMessageVeiled(); }));
    settlePage();
    const auto user = std::ranges::find_if(
        m_vm->messagesFeature().list(), [](const ChatMessage &m) { return m.role == ChatMessage::Role::User; });
    ASSERT_NE(user, m_vm->messagesFeature().list().end());

    std::optional<NewChatCoalescencePointer> caught;
    pane->firstMessageCapturer()->capture(user->id, NewChatHandoff::particleBudget,
        [&](NewChatCoalescencePointer coalescence) { caught = std::move(coalescence); });
    ASSERT_TRUE(waitUntil([&] { return caught.has_value(); }));
    ASSERT_TRUE(*caught) << "the bubble was caught";
    EXPECT_GE((*caught)->particles.size(), NewChatCoalescenceRules::minimumParticleCount);
    EXPECT_LE((*caught)->particles.size(), NewChatHandoff::particleBudget * 1.2);
    const QRectF paneRect = pane->mapRectToScene(QRectF(0, 0, pane->width(), pane->height()));
    EXPECT_TRUE(paneRect.contains((*caught)->frame)) << "it lands inside the pane";

    caught.reset();
    pane->firstMessageCapturer()->capture(
        u"no-such-message"_s, 540, [&](NewChatCoalescencePointer coalescence) { caught = std::move(coalescence); });
    ASSERT_TRUE(waitUntil([&] { return caught.has_value(); }));
    EXPECT_FALSE(*caught) << "a message the page does not show gives nothing";

    RenderCapabilities::instance().setUsesPlainEffects(true);
    EXPECT_FALSE(pane->firstMessageCapturer());
}

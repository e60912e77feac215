#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/session/session.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/usage/usage_state.h"
#include "viewmodel/usage/usage_view_model.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)

using namespace Qt::StringLiterals;

namespace {

// A view that binds to the published properties the way the window's views do.
const QByteArray probe = R"(
import QtQuick
import Corvane.ViewModel

Item {
    required property AppViewModel vm
    readonly property int authState: vm.session.authState
    readonly property bool isChecking: vm.session.authState === SessionViewModel.Checking
    readonly property string statusText: vm.session.statusText
    readonly property string codexConnectionDetail: vm.session.codexConnectionDetail
    readonly property string selectedModelID: vm.models.selectedModelID
    readonly property string selectedEffort: vm.models.selectedEffort
    readonly property int modelCount: vm.models.availableModels.length
    readonly property bool isKimiReasoningEnabled: vm.models.isKimiReasoningEnabled
    readonly property bool isKimiModalReasoningEnabled: vm.models.isKimiModalReasoningEnabled
    readonly property string selectedPermissionMode: vm.settings.selectedPermissionMode
    readonly property bool isSteerQueueingEnabled: vm.settings.isSteerQueueingEnabled
    readonly property int threadVisibilityMaxAgeDays: vm.settings.threadVisibilityMaxAgeDays
    readonly property int threadVisibilityMaxPrimaryThreads: vm.settings.threadVisibilityMaxPrimaryThreads
    readonly property string selectedThreadID: vm.conversation.selectedThreadID
    readonly property string gitRepositoryRoot: vm.git.panel.repositoryRoot
    readonly property bool hasGitRepository: vm.git.panel.hasRepository
    readonly property bool isAssistantGenerating: vm.runs.isAssistantGenerating
    readonly property int gauntletKeys: vm.composer.gauntletEnabledContextKeys.length
    readonly property bool isRefreshingUsageData: vm.usage.isRefreshingUsageData
    readonly property string activeFolderProjectPath: vm.sidebar.activeFolderProjectPath
}
)";

using Spies = QHash<QString, std::shared_ptr<QSignalSpy>>;

// A spy on the notification of each of the face's own properties that `counts`, by class and name.
// The list models (constant) announce their own changes.
void spyOnPublishedProperties(
    QObject *face, Spies &spies, const std::function<bool(const QMetaProperty &)> &counts = nullptr)
{
    const QMetaObject *meta = face->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isConstant() || (counts && !counts(property)))
            continue;
        const QString name = QLatin1StringView(meta->className()) + u'.' + QLatin1StringView(property.name());
        ASSERT_TRUE(property.hasNotifySignal()) << name.toStdString();
        spies.insert(name, std::make_shared<QSignalSpy>(face, property.notifySignal()));
    }
}

class AppViewModelQml : public testing::Test
{
protected:
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
};

} // namespace

TEST_F(AppViewModelQml, ViewsSeeTheInitialValuesBeforeStartUp)
{
    const auto view = loader.createFromData(probe, { { u"vm"_s, QVariant::fromValue(&vm) } });
    ASSERT_TRUE(view);
    const struct {
        const char *property;
        QVariant expected;
    } expectations[] = {
        { "isChecking", true },
        { "statusText", u"Ready"_s },
        { "codexConnectionDetail", u"Checking Codex CLI and login\u2026"_s },
        { "selectedModelID", u"claude-sonnet-5-5"_s },
        { "selectedEffort", u"medium"_s },
        { "modelCount", int(claudeModelCatalog().size()) },
        { "isKimiReasoningEnabled", true },
        { "isKimiModalReasoningEnabled", true },
        { "selectedPermissionMode", u"auto"_s },
        { "isSteerQueueingEnabled", true },
        { "threadVisibilityMaxAgeDays", 10 },
        { "threadVisibilityMaxPrimaryThreads", 250 },
        { "selectedThreadID", QString() },
        { "gitRepositoryRoot", QString() },
        { "hasGitRepository", false },
        { "isAssistantGenerating", false },
        { "gauntletKeys", 0 },
        { "isRefreshingUsageData", false },
        { "activeFolderProjectPath", QString() },
    };
    for (const auto &expectation : expectations)
        EXPECT_EQ(view->property(expectation.property), expectation.expected) << expectation.property;
}

// Every published property of every face announces each write once, whoever writes: a
// controller through the state, or a view through the property.
TEST_F(AppViewModelQml, EveryPublishedPropertyNotifiesEachWrite)
{
    const QList<QObject *> faces{ vm.session(), vm.models(), vm.settings(), vm.sidebar(), vm.conversation(),
        vm.composer(), vm.runs() };
    Spies spies;
    // One write through the state for each group; the faces' read-only properties follow them.
    const std::function<void()> stateWrites[] = {
        [&] { vm.sessionFeature().setAuthState(ClaudeAuth::Unauthenticated{ u"signed out"_s }); },
        [&] { vm.sessionFeature().showStatus(u"Ready"_s); }, // an equal value is a write too
        [&] { vm.sessionFeature().setAuthStatusNote(u"note"_s); },
        [&] { vm.sessionFeature().setRefreshing(true); },
        [&] { vm.sessionFeature().setKimiConnected(true); },
        [&] { vm.sessionFeature().setKimiModalConnected(true); },
        [&] { vm.sessionFeature().setCodexConnection(true, u"Connected"_s); },
        [&] { vm.sessionFeature().setCodexConnectionDetail(u"detail"_s); },
        [&] { vm.sessionFeature().markProviderNeedsAuth(AIProvider::Codex); },
        [&] { vm.settingsFeature().removeAvailableModels([](const ClaudeModelOption &) { return true; }); },
        [&] { vm.settingsFeature().selectModel(u"claude-opus"_s); },
        [&] { vm.settingsFeature().selectEffort(ClaudeEffort::High); },
        [&] { vm.settingsFeature().setKimiReasoningEnabled(false); },
        [&] { vm.settingsFeature().setKimiModalReasoningEnabled(false); },
        [&] { vm.settingsFeature().setPermissionMode(ToolPermissionMode::Plan); },
        [&] { vm.settingsFeature().setSteerQueueingEnabled(false); },
        [&] { vm.settingsFeature().setAutomaticThreadTitlesEnabled(false); },
        [&] { vm.settingsFeature().setThreadVisibilityMaxAgeDays(3); },
        [&] { vm.settingsFeature().setThreadVisibilityMaxPrimaryThreads(7); },
        // The thread on screen as the list shows it, which leaves the new chat: the project, the
        // summary and the new chat's flag and id are written once each.
        [&] { vm.conversationFeature().updateShownThread(ClaudeThreadSummary{ .projectPath = u"/p"_s }, true); },
        [&] { vm.threadsFeature().setShowArchivedThreads(true); },
        [&] { vm.conversationFeature().setSelectedThreadID(u"t"_s); },
        [&] { vm.conversationFeature().setLoadingThread(u"t"_s); },
        [&] {
            Conversation &conversation = vm.conversationFeature();
            conversation.updateBackdropHeight(conversation.currentConversationRenderID(), 12);
        },
        [&] { vm.conversationFeature().setContextTokens(5); },
        [&] {
            vm.conversationFeature().setSendLiftOff(ComposerSendLiftOff{ u"m"_s, QDateTime::currentDateTimeUtc() });
        },
        [&] { vm.metadataFeature().setGauntletFlags({ u"thread:t"_s }, true); },
        [&] { vm.activityFeature().startInThread(QUuid::createUuid(), u"t"_s); },
        [&] { vm.activityFeature().setGenerating(true); },
        [&] { vm.activityFeature().markCompleted(u"t"_s, ports.clock->now(), true); },
    };

    // Counts every notification of every property.
    for (QObject *face : faces) {
        spyOnPublishedProperties(face, spies, [&](const QMetaProperty &property) {
            // The conversation's loading state and render id are derived from several members and
            // announced with each of them.
            if (face == vm.conversation()
                && (QLatin1StringView(property.name()) == "isSelectedThreadLoading"_L1
                    || QLatin1StringView(property.name()) == "currentConversationRenderID"_L1))
                return false;
            // The composer's presentation (placeholder, button, suggestions, steer queue) is
            // computed from several groups and announced when it changes; the composer's own
            // tests cover it.
            if (face == vm.composer() && QLatin1StringView(property.name()) != "gauntletEnabledContextKeys"_L1)
                return false;
            // The note on threads hidden by age is written by a reload of the thread list, which
            // writes the session's groups too; the thread list's tests see it announced.
            if (face == vm.sidebar() && QLatin1StringView(property.name()) == "hiddenThreadsNote"_L1)
                return false;
            // The background agents of the current run are read from their source on a timer, not
            // from a state write; the window's subagent card test covers them.
            if (face == vm.runs() && QLatin1StringView(property.name()) == "activeSubagents"_L1)
                return false;
            return true;
        });
    }
    for (const auto &write : stateWrites)
        write();
    for (const auto &[name, spy] : spies.asKeyValueRange())
        EXPECT_EQ(spy->count(), 1) << name.toStdString() << " should announce the one write of its state";

    // A view's write goes through the same setter: it notifies and runs the observers (which
    // store the setting).
    QSignalSpy steerChanged(vm.settings(), &SettingsViewModel::isSteerQueueingEnabledChanged);
    const auto view = loader.createFromData(R"(
        import QtQuick
        import Corvane.ViewModel
        Item {
            required property AppViewModel vm
            Component.onCompleted: { vm.settings.isSteerQueueingEnabled = true; vm.models.selectedEffort = "low" }
        })",
        { { u"vm"_s, QVariant::fromValue(&vm) } });
    ASSERT_TRUE(view);
    EXPECT_EQ(steerChanged.count(), 1);
    EXPECT_TRUE(UserDefaults::boolValue(Preferences::steerQueueing.key, false));
    EXPECT_EQ(vm.settingsFeature().state().selectedEffort.get(), ClaudeEffort::Low);
}

// The usage face announces each write of the usage figures once. The figures come from the usage
// refreshes, and no refresh writes each of them once (a token refresh that is awaited ends before
// the figures count as loaded): the face reads a state of the test's here.
TEST_F(AppViewModelQml, TheUsageFaceNotifiesEachWriteOnce)
{
    UsageState state;
    const Published<bool> isCodexConnected{ false };
    UsageViewModel face(state, isCodexConnected, *ports.clock, nullptr);
    Spies spies;
    spyOnPublishedProperties(&face, spies, [](const QMetaProperty &property) {
        // The summary is derived from the figures and the refresh flags and announced with each.
        return QLatin1StringView(property.name()) != "summary"_L1;
    });
    ASSERT_FALSE(spies.isEmpty());

    state.isRefreshingUsageData.set(true);
    state.hasLoadedUsageData.set(true);
    state.isAwaitingUsageTokenRefresh.set(true);
    state.claudeUsageLastUpdatedAt.set(ports.clock->now());
    state.codexUsageLastUpdatedAt.set(ports.clock->now());
    for (const auto &[name, spy] : spies.asKeyValueRange())
        EXPECT_EQ(spy->count(), 1) << name.toStdString() << " should announce the one write of its state";
}

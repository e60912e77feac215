#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/preferences.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/threads/sidebar_view_model.h"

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
        vm.composer(), vm.runs(), vm.usage() };
    WritableState state(vm);
    QHash<QString, std::shared_ptr<QSignalSpy>> spies;
    // One write through the state for each group; the faces' read-only properties follow them.
    const std::function<void()> stateWrites[] = {
        [&] { vm.sessionFeature().legacyState().authState.set(ClaudeAuth::Unauthenticated{ u"signed out"_s }); },
        [&] { vm.sessionFeature().legacyState().statusText.set(u"Ready"_s); }, // an equal value is a write too
        [&] { vm.sessionFeature().legacyState().authStatusNote.set(u"note"_s); },
        [&] { vm.sessionFeature().legacyState().isRefreshing.set(true); },
        [&] { vm.sessionFeature().legacyState().isKimiConnected.set(true); },
        [&] { vm.sessionFeature().legacyState().isKimiModalConnected.set(true); },
        [&] { vm.sessionFeature().legacyState().isCodexConnected.set(true); },
        [&] { vm.sessionFeature().legacyState().codexAuthModeDescription.set(u"Connected"_s); },
        [&] { vm.sessionFeature().legacyState().codexConnectionDetail.set(u"detail"_s); },
        [&] { vm.sessionFeature().legacyState().providersNeedingAuth.set({ AIProvider::Codex }); },
        [&] { vm.settingsFeature().legacyState().availableModels.set({}); },
        [&] { vm.settingsFeature().legacyState().selectedModelID.set(u"claude-opus"_s); },
        [&] { vm.settingsFeature().legacyState().selectedEffort.set(ClaudeEffort::High); },
        [&] { vm.settingsFeature().legacyState().isKimiReasoningEnabled.set(false); },
        [&] { vm.settingsFeature().legacyState().isKimiModalReasoningEnabled.set(false); },
        [&] { vm.settingsFeature().legacyState().selectedPermissionMode.set(ToolPermissionMode::Plan); },
        [&] { vm.settingsFeature().legacyState().isSteerQueueingEnabled.set(false); },
        [&] { vm.settingsFeature().legacyState().isAutomaticThreadTitlesEnabled.set(false); },
        [&] { vm.settingsFeature().legacyState().threadVisibilityMaxAgeDays.set(3); },
        [&] { vm.settingsFeature().legacyState().threadVisibilityMaxPrimaryThreads.set(7); },
        // The thread on screen as the list shows it, which leaves the new chat: the project, the
        // summary and the new chat's flag and id are written once each.
        [&] { vm.conversationFeature().updateShownThread(ClaudeThreadSummary{ .projectPath = u"/p"_s }, true); },
        [&] { state.sidebar.showArchivedThreads.set(true); },
        [&] { state.sidebar.hiddenThreadsNote.set(u"3 threads are older than 7 days and hidden."_s); },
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
        [&] { state.activity.activeThreadIDs.set({ u"t"_s }); },
        [&] { state.activity.isAssistantGenerating.set(true); },
        [&] { state.activity.unseenCompletedThreadIDs.set({ u"t"_s }); },
        [&] { state.usage.isRefreshingUsageData.set(true); },
        [&] { state.usage.hasLoadedUsageData.set(true); },
        [&] { state.usage.isAwaitingUsageTokenRefresh.set(true); },
        [&] { state.usage.claudeUsageLastUpdatedAt.set(QDateTime::currentDateTimeUtc()); },
        [&] { state.usage.codexUsageLastUpdatedAt.set(QDateTime::currentDateTimeUtc()); },
    };

    // Counts every notification of every property.
    for (QObject *face : faces) {
        const QMetaObject *meta = face->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isConstant())
                continue; // the list models, which announce their own changes
            // The conversation's loading state and render id are derived from several members and
            // announced with each of them.
            if (face == vm.conversation()
                && (QLatin1StringView(property.name()) == "isSelectedThreadLoading"_L1
                    || QLatin1StringView(property.name()) == "currentConversationRenderID"_L1))
                continue;
            // The usage summary is derived from the usage figures and the refresh flags and
            // announced with each of them.
            if (face == vm.usage() && QLatin1StringView(property.name()) == "summary"_L1)
                continue;
            // The composer's presentation (placeholder, button, suggestions, steer queue) is
            // computed from several groups and announced when it changes; the composer's own
            // tests cover it.
            if (face == vm.composer() && QLatin1StringView(property.name()) != "gauntletEnabledContextKeys"_L1)
                continue;
            // The background agents of the current run are read from their source on a timer, not
            // from a state write; the window's subagent card test covers them.
            if (face == vm.runs() && QLatin1StringView(property.name()) == "activeSubagents"_L1)
                continue;
            const QString name = QLatin1StringView(meta->className()) + u'.' + QLatin1StringView(property.name());
            ASSERT_TRUE(property.hasNotifySignal()) << name.toStdString();
            spies.insert(name, std::make_shared<QSignalSpy>(face, property.notifySignal()));
        }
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
    EXPECT_EQ(state.preferences.selectedEffort.get(), ClaudeEffort::Low);
}

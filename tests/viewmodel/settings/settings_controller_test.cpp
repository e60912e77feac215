#include "built_features.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "storage/thread_model_settings.h"
#include "test_ports.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/settings/settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeModelOption model(const QString &id, QList<ClaudeEffort> efforts)
{
    ClaudeModelOption option;
    option.id = id;
    option.label = id;
    option.supportedEfforts = std::move(efforts);
    return option;
}

class UserSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        // As a model discovery finds them; the start-up's restore makes per-thread settings apply.
        features.settings.setClaudeModels(discovered);
        features.settings.selectModel(u"wide"_s);
        features.settings.restoreModelChoice(std::nullopt);
        features.session.setAuthState(ClaudeAuth::Authenticated{});
    }

    QList<ClaudeModelOption> discovered{
        model(u"wide"_s, { ClaudeEffort::Low, ClaudeEffort::Medium, ClaudeEffort::High, ClaudeEffort::Max }),
        model(u"no-medium"_s, { ClaudeEffort::Low, ClaudeEffort::High }), model(u"no-efforts"_s, {}),
        model(u"gpt-5.5"_s, { ClaudeEffort::Low, ClaudeEffort::Medium })
    };
    // The thread or folder on screen, set as a selection would leave it.
    Conversation &conversation() { return features.conversation; }
    const PreferencesState &preferences() { return features.settings.state(); }
    QString stored(QLatin1StringView key) { return UserDefaults::value(key).value_or(QVariant()).toString(); }
    std::optional<ThreadModelSettings> threadSettings(const QString &id)
    {
        return ThreadModelSettingsStore::threadModelSettings(id);
    }

    // The session list's reloads so far (each starts with the summary cache while nothing is listed).
    int sessionReloads()
    {
        settleBackgroundWork();
        return ports.transcripts->cachedListings;
    }

    TestPorts ports;
    ThreadFeatures features{ ports.services() };
};

} // namespace

TEST_F(UserSettings, AModelKeepsTheEffortAmongItsOwn)
{
    conversation().setSelectedThreadID(u"t1"_s);
    features.settings.selectEffort(ClaudeEffort::Max);

    features.settings.selectModel(u"no-medium"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::High) << "no medium: the model's last effort";
    EXPECT_EQ(stored(Preferences::selectedModelID.key), u"no-medium"_s);
    EXPECT_EQ(stored(Preferences::selectedEffort.key), u"high"_s);
    EXPECT_EQ(threadSettings(u"t1"_s), (ThreadModelSettings{ u"no-medium"_s, u"high"_s }));

    features.settings.selectEffort(ClaudeEffort::Low);
    features.settings.selectModel(u"wide"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::Low) << "supported: kept";
    features.settings.selectEffort(ClaudeEffort::Max);
    features.settings.selectModel(u"no-efforts"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::Max) << "a model without efforts keeps it";
    features.settings.selectModel(u"no-medium"_s);
    features.settings.selectModel(u"wide"_s);
    features.settings.selectEffort(ClaudeEffort::Max);
    discovered.first().supportedEfforts = { ClaudeEffort::Low, ClaudeEffort::Medium };
    features.settings.setClaudeModels(discovered);
    features.settings.selectModel(u"wide"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::Medium) << "medium when the model has it";
}

TEST_F(UserSettings, EachThreadKeepsItsModelAndEffort)
{
    conversation().setSelectedThreadID(u"t1"_s);
    EXPECT_EQ(threadSettings(u"t1"_s), (ThreadModelSettings{ u"wide"_s, u"medium"_s }))
        << "a thread without an entry adopts the current choice";
    features.settings.selectModel(u"no-medium"_s);

    conversation().setSelectedThreadID(u"t2"_s);
    features.settings.selectModel(u"wide"_s);
    features.settings.selectEffort(ClaudeEffort::Max);

    conversation().setSelectedThreadID(u"t1"_s);
    EXPECT_EQ(preferences().selectedModelID.get(), u"no-medium"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::High) << "the model moved it off medium";
    EXPECT_EQ(stored(Preferences::selectedModelID.key), u"wide"_s)
        << "bringing back a thread's choice does not change the choice for new chats";
    EXPECT_EQ(stored(Preferences::selectedEffort.key), u"max"_s);

    // A Codex model while Codex is not connected stays unselected; the entry's effort still applies.
    ThreadModelSettingsStore::storeThreadModelSettings(u"t3"_s, { u"gpt-5.5"_s, u"low"_s });
    conversation().setSelectedThreadID(u"t3"_s);
    EXPECT_EQ(preferences().selectedModelID.get(), u"no-medium"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::Low);

    // Selecting the same thread again changes nothing.
    ThreadModelSettingsStore::storeThreadModelSettings(u"t3"_s, { u"wide"_s, u"high"_s });
    conversation().setSelectedThreadID(u"t3"_s);
    EXPECT_EQ(preferences().selectedEffort.get(), ClaudeEffort::Low);
}

// One entry a newer version (or a hand edit) wrote differently costs only that entry, and the
// stored value is kept aside before it is overwritten.
TEST_F(UserSettings, AThreadSettingsEntryThatDoesNotDecodeIsSkippedAndKeptAside)
{
    const QByteArray original = R"({"good":{"modelID":"no-medium","effort":"low"},"odd":{"modelID":"wide"},"num":3})";
    UserDefaults::setValue(Preferences::threadModelSettings.key, original);
    conversation().setSelectedThreadID(u"good"_s);
    EXPECT_EQ(preferences().selectedModelID.get(), u"no-medium"_s);

    features.settings.selectEffort(ClaudeEffort::High);
    const QJsonObject written
        = QJsonDocument::fromJson(UserDefaults::value(Preferences::threadModelSettings.key)->toByteArray()).object();
    EXPECT_EQ(written.keys(), QStringList{ u"good"_s });
    QSettings settings(UserDefaults::organization, UserDefaults::application);
    const QStringList aside = settings.allKeys().filter(u"tarnwick.threadModelSettings.corrupt-"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(settings.value(aside.first()).toByteArray(), original);

    features.settings.selectEffort(ClaudeEffort::Low);
    EXPECT_EQ(settings.allKeys().filter(u".corrupt-"_s).size(), 1) << "kept aside once, before the first overwrite";
}

TEST_F(UserSettings, StoresEveryAssignmentOfTheToggles)
{
    UserDefaults::remove(Preferences::steerQueueing.key);
    features.settings.setSteerQueueingEnabled(true);
    EXPECT_EQ(stored(Preferences::steerQueueing.key), u"true"_s) << "an unchanged value is stored too";

    features.settings.setPermissionMode(ToolPermissionMode::Plan);
    EXPECT_EQ(preferences().lastSelectedNonPlanPermissionMode, ToolPermissionMode::Auto);
    features.settings.setPermissionMode(ToolPermissionMode::Ask);
    EXPECT_EQ(preferences().lastSelectedNonPlanPermissionMode, ToolPermissionMode::Auto);
    EXPECT_EQ(stored(Preferences::permissionMode.key), u"ask"_s);

    conversation().setActiveFolder(u"/work/app"_s);
    conversation().setActiveFolder(std::nullopt);
    EXPECT_EQ(stored(Preferences::lastActiveProjectPath.key), u"/work/app"_s);
}

TEST_F(UserSettings, VisibilityLimitsAreClampedAndReloadTheListOnceStarted)
{
    features.settings.setThreadVisibilityMaxAgeDays(-3);
    EXPECT_EQ(preferences().threadVisibilityMaxAgeDays.get(), 0);
    EXPECT_EQ(stored(Preferences::threadMaxAgeDays.key), u"0"_s);
    EXPECT_EQ(sessionReloads(), 0) << "not before start-up";

    features.session.markStarted();
    features.settings.setThreadVisibilityMaxPrimaryThreads(-1);
    EXPECT_EQ(preferences().threadVisibilityMaxPrimaryThreads.get(), 0);
    EXPECT_EQ(sessionReloads(), 1);
    features.settings.setThreadVisibilityMaxPrimaryThreads(0);
    EXPECT_EQ(stored(Preferences::threadMaxPrimaryThreads.key), u"0"_s);
    EXPECT_EQ(sessionReloads(), 1) << "the same value again stores it and does not reload";
}

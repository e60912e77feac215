#include "qml_test_loader.h"
#include "runs/run_keys.h"
#include "shown_item.h"
#include "test_environment.h"
#include "timeline_test_support.h"
#include "ui/effects/render_capabilities.h"
#include "ui/timeline/agent_run_timeline.h"
#include "ui/timeline/inline_diff_model.h"
#include "ui/timeline/timeline_host.h"
#include "ui/timeline/timeline_values.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)

using namespace Qt::StringLiterals;
using Role = ChatMessage::Role;
using TimelineTest::message;
using TimelineTest::RunBuilder;

namespace {

QUrl component(const char *name)
{
    return QUrl(u"qrc:/Corvane/Ui/Timeline/"_s + QString::fromLatin1(name) + u".qml"_s);
}

QVariant messageValue(const ChatMessage &m)
{
    return QVariant::fromValue(ChatMessageValue{ m });
}

ChatMessage runMessage(const AgentRunRecord &record)
{
    ChatMessage m = message(u"MSG-"_s + record.runID, Role::Assistant, {});
    m.displayKind = ChatMessage::AgentRun{ record };
    return m;
}

ChatMessage permissionMessage(std::optional<QString> requestID, bool resolved)
{
    ChatMessage m = message(u"PERM"_s, Role::Assistant, {});
    m.displayKind = ChatMessage::PermissionRequest{ u"rm -rf build &&\n  cmake -S . -B build"_s, requestID, resolved };
    return m;
}

ChatMessage userMessage(const QString &text, std::optional<ClaudeEffort> effort, ChatExecutionMode mode)
{
    ChatMessage m = message(u"USER"_s, Role::User, text);
    m.reasoningEffort = effort;
    m.executionMode = mode;
    m.modelLabel = u"Opus 4"_s;
    return m;
}

ChatMessage taskMessage(const QString &status)
{
    ChatMessage m = message(u"TASK"_s, Role::Assistant, {});
    m.displayKind = ChatMessage::TaskNotification{ { u"T1"_s, status, u"Agent \"Scout\" completed"_s,
        u"Found the three callers of parse_line."_s, u"18200"_s, u"7"_s, u"64000"_s } };
    return m;
}

// A finished plan run with a plan long enough for the scroll box.
AgentRunRecord longPlanRun()
{
    AgentRunRecord plan = RunBuilder(AgentRunStatus::Completed, u"RUN-PLAN"_s).record;
    plan.isPlanRun = true;
    QStringList steps{ u"# Plan: comments in config files"_s };
    for (int i = 1; i <= 40; ++i)
        steps.append(u"%1. Step %1 reads the parser and notes what changes for comment lines."_s.arg(i));
    plan.finalSummary = steps.join(u"\n"_s);
    return plan;
}

class TimelineViews : public testing::Test
{
public:
    QVariant hostValue() { return QVariant::fromValue(&host); }

protected:
    TimelineViews()
    {
        RenderCapabilities::instance().setUsesPlainEffects(true);
        host.setLiveRunIDs({ u"RUN-LIVE"_s });
        host.setPlanRunVisibility(u"RUN-PLAN"_s, {});
    }

    std::unique_ptr<QObject> create(const char *name, const QVariantMap &properties)
    {
        return loader.create(component(name), properties);
    }
    VirtualClock clock;
    TimelineHost host{ clock };
    QmlTestLoader loader;
};

struct ViewCase {
    const char *name;
    const char *component;
    std::function<QVariantMap(TimelineViews &)> properties;
};

class TimelineComponents : public TimelineViews, public testing::WithParamInterface<ViewCase>
{
};

TEST_P(TimelineComponents, DrawsWithoutWarnings)
{
    const auto object = create(GetParam().component, GetParam().properties(*this));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(620, 700));
    ASSERT_TRUE(shown.item);
    EXPECT_GT(shown.item->implicitHeight(), 0);
}

const ViewCase viewCases[] = {
    { "LiveRun", "AgentRunMessageView",
        [](TimelineViews &t) {
            return QVariantMap{ { u"run"_s,
                                    QVariant::fromValue(AgentRunValue{
                                        TimelineTest::readRunEditRun(AgentRunStatus::Running, u"RUN-LIVE"_s) }) },
                { u"host"_s, t.hostValue() } };
        } },
    { "FinishedRun", "AgentRunMessageView",
        [](TimelineViews &t) {
            return QVariantMap{ { u"run"_s, QVariant::fromValue(AgentRunValue{ TimelineTest::readRunEditRun() }) },
                { u"host"_s, t.hostValue() } };
        } },
    { "PlanRun", "AgentRunMessageView",
        [](TimelineViews &t) {
            return QVariantMap{ { u"run"_s, QVariant::fromValue(AgentRunValue{ longPlanRun() }) },
                { u"host"_s, t.hostValue() } };
        } },
    { "UserBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{ { u"message"_s,
                                    messageValue(userMessage(u"Make the parser skip comment lines."_s,
                                        ClaudeEffort::Xhigh, ChatExecutionMode::Standard)) },
                { u"host"_s, t.hostValue() } };
        } },
    { "GauntletBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{
                { u"message"_s,
                    messageValue(userMessage(u"Make it pass."_s, ClaudeEffort::Max, ChatExecutionMode::Gauntlet)) },
                { u"host"_s, t.hostValue() }
            };
        } },
    { "AssistantBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{
                { u"message"_s,
                    messageValue(message(u"A"_s, Role::Assistant,
                        u"The parser **skips** comments now:\n\n- `#` lines\n- ![shot](http://example.invalid/x.png)"_s)) },
                { u"host"_s, t.hostValue() }
            };
        } },
    { "ToolCallBubble", "MessageBubble",
        [](TimelineViews &t) {
            ChatMessage m = message(u"TC"_s, Role::Assistant, {});
            m.displayKind = ChatMessage::ToolCall{ u"Bash"_s, u"make test"_s };
            return QVariantMap{ { u"message"_s, messageValue(m) }, { u"host"_s, t.hostValue() } };
        } },
    { "RunBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{ { u"message"_s, messageValue(runMessage(TimelineTest::readRunEditRun())) },
                { u"host"_s, t.hostValue() } };
        } },
    { "TaskBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{ { u"message"_s, messageValue(taskMessage(u"running"_s)) },
                { u"host"_s, t.hostValue() } };
        } },
    { "PendingPermissionBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{ { u"message"_s, messageValue(permissionMessage(u"REQ-1"_s, false)) },
                { u"host"_s, t.hostValue() } };
        } },
    { "HandledPermissionBubble", "MessageBubble",
        [](TimelineViews &t) {
            return QVariantMap{ { u"message"_s, messageValue(permissionMessage(std::nullopt, false)) },
                { u"host"_s, t.hostValue() } };
        } },
    { "UserBubbleWithFiles", "MessageBubble",
        [](TimelineViews &t) {
            ChatMessage m = userMessage(u"Compare these."_s, std::nullopt, ChatExecutionMode::Standard);
            QImage shot(64, 40, QImage::Format_RGB32);
            shot.fill(Qt::darkCyan);
            const QString path = TestEnvironment::scratchHome() + u"/shot.png"_s;
            shot.save(path);
            m.attachmentPaths = { path, u"/p/notes.txt"_s };
            m.selectedSkills = { { u"S1"_s, u"pdf"_s, u"PDF"_s } };
            return QVariantMap{ { u"message"_s, messageValue(m) }, { u"host"_s, t.hostValue() } };
        } },
    { "CompletedTaskCard", "TaskNotificationCard",
        [](TimelineViews &) {
            return QVariantMap{ { u"info"_s,
                QVariant::fromValue(TaskNotificationValue{ { u"T"_s, u"completed"_s, {}, {}, {}, {}, {} } }) } };
        } },
    { "FileBadge", "AgentRunFileBadge",
        [](TimelineViews &) {
            return QVariantMap{ { u"filesText"_s, u"2 files changed"_s }, { u"additions"_s, 14 },
                { u"deletions"_s, 0 } };
        } },
    { "DiffLine", "DiffLineRow",
        [](TimelineViews &) {
            return QVariantMap{ { u"kind"_s, u"truncated"_s }, { u"oldLineNumber"_s, QString() },
                { u"newLineNumber"_s, QString() }, { u"text"_s, QString() }, { u"remaining"_s, 30 } };
        } },
};

INSTANTIATE_TEST_SUITE_P(Timeline, TimelineComponents, testing::ValuesIn(viewCases),
    [](const auto &info) { return std::string(info.param.name); });

QQuickItem *findItem(QObject *root, const QString &objectName)
{
    return root->findChild<QQuickItem *>(objectName);
}

void click(ShownItem &shown, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, centre.toPoint());
}

TEST_F(TimelineViews, PermissionCardAnswersWithItsRequest)
{
    const auto bubble = create("MessageBubble",
        { { u"message"_s, messageValue(permissionMessage(u"REQ-7"_s, false)) }, { u"host"_s, hostValue() } });
    ASSERT_TRUE(bubble);
    ShownItem shown(bubble.get(), QSize(620, 400));
    QSignalSpy answers(bubble.get(), SIGNAL(permissionAnswered(QString, int)));
    for (const char *button : { "allowForSessionButton", "allowOnceButton", "denyButton" }) {
        QQuickItem *item = findItem(bubble.get(), QString::fromLatin1(button));
        ASSERT_TRUE(item) << button;
        ASSERT_TRUE(waitUntil([&] { return item->isVisible() && item->height() > 0; }));
        click(shown, item);
    }
    ASSERT_EQ(answers.count(), 3);
    EXPECT_EQ(answers.at(0), (QVariantList{ u"REQ-7"_s, 1 }));
    EXPECT_EQ(answers.at(1), (QVariantList{ u"REQ-7"_s, 0 }));
    EXPECT_EQ(answers.at(2), (QVariantList{ u"REQ-7"_s, 2 }));
}

TEST_F(TimelineViews, SupersededPlanRunTakesNoSpace)
{
    AgentRunRecord plan = longPlanRun();
    host.setPlanRunVisibility(u"RUN-OTHER"_s, { plan.runID });
    const auto view = create("AgentRunMessageView",
        { { u"run"_s, QVariant::fromValue(AgentRunValue{ plan }) }, { u"host"_s, hostValue() } });
    ASSERT_TRUE(view);
    auto *item = qobject_cast<QQuickItem *>(view.get());
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->implicitHeight(), 0);
}

} // namespace

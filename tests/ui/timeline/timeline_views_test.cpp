#include "exif_jpeg.h"
#include "qml_test_loader.h"
#include "runs/run_keys.h"
#include "shown_item.h"
#include "test_environment.h"
#include "timeline_test_support.h"
#include "ui/effects/render_capabilities.h"
#include "ui/richcontent/chat_markdown_text.h"
#include "ui/richcontent/rich_content_clock.h"
#include "ui/richcontent/streaming_markdown_state.h"
#include "viewmodel/timeline/agent_run_timeline.h"
#include "viewmodel/timeline/inline_diff_model.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"
#include "viewmodel/timeline/timeline_values.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QFile>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

public:
    VirtualClock clock;
    TimelineHost host{ clock };
    QmlTestLoader loader;
    AgentRunTimeline panelRun;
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
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        shown.window.grabWindow().save(
            folder + u"/timeline-component-"_s + QString::fromLatin1(GetParam().name) + u".png"_s);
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
    { "LiveRunWithSubagent", "AgentRunMessageView",
        [](TimelineViews &t) {
            const AgentRunRecord run = RunBuilder(AgentRunStatus::Running, u"RUN-LIVE"_s)
                                           .says(u"Let me split the work."_s)
                                           .milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s })
                                           .record;
            t.host.setSpawnedSubagents({ { u"RUN-LIVE"_s,
                { { u"T-1"_s, u"Scout"_s, u"explorer"_s, RgbaColor{ 1, 0.62, 0.04, 1 }, RunRecordBuilder::origin,
                    u"claude-haiku-4-5"_s, u"Find the callers of parse_line"_s } } } });
            return QVariantMap{ { u"run"_s, QVariant::fromValue(AgentRunValue{ run }) }, { u"host"_s, t.hostValue() } };
        } },
    // Every row kind open in the thinking panel: the group, the terminal commands, a file's diff.
    { "ThinkingPanel", "ThinkingPanel",
        [](TimelineViews &t) {
            const AgentRunRecord run = RunBuilder()
                                           .says(u"Clicked in Files to check the folder."_s)
                                           .milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s })
                                           .command(u"make test"_s)
                                           .milestones({ u"Detected an error"_s, u"Summarizing"_s })
                                           .edited(u"/w/notes.txt"_s, 2, 0)
                                           .summary(u"Done."_s)
                                           .record;
            t.host.setRunDiffs(
                { { RunKeys::trimmedPairKey(run.runID, u"/w/notes.txt"_s),
                    { { u"0"_s, GitDiffLine::Kind::addition(), std::nullopt, 1, u"new"_s, std::nullopt },
                        { u"1"_s, GitDiffLine::Kind::omittedContext(4), std::nullopt, std::nullopt, {}, std::nullopt },
                        { u"2"_s, GitDiffLine::Kind::truncated(9), std::nullopt, std::nullopt, {}, std::nullopt } } } },
                {});
            t.panelRun.setHost(&t.host);
            t.panelRun.setRun(run);
            t.panelRun.setShowsReasoningPanel(true);
            for (int i = 0; i < t.panelRun.thinkingRows()->rowCount(); ++i) {
                const QModelIndex row = t.panelRun.thinkingRows()->index(i);
                const QString id = row.data(TimelineRowModel::RowIDRole).toString();
                if (row.data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::FinishedGroup)
                    t.panelRun.toggleGroup(id);
                if (row.data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::TerminalCommands)
                    t.panelRun.toggleTerminalRow(id);
                if (row.data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::WorkedEditedFile)
                    t.panelRun.toggleInlineDiff(row.data(TimelineRowModel::ExpansionKeyRole).toString(),
                        row.data(TimelineRowModel::FilePathRole).toString());
            }
            return QVariantMap{ { u"timeline"_s, QVariant::fromValue(&t.panelRun) } };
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

// Where effects run, bubbles and cards cast their shadows; still without a warning.
TEST_F(TimelineViews, ShadowsWhereEffectsRun)
{
    RenderCapabilities::instance().setUsesPlainEffects(false);
    const auto bubble = create("MessageBubble",
        { { u"message"_s, messageValue(userMessage(u"Hello"_s, std::nullopt, ChatExecutionMode::Standard)) },
            { u"host"_s, hostValue() } });
    ASSERT_TRUE(bubble);
    ShownItem shown(bubble.get(), QSize(620, 200));
    RenderCapabilities::instance().setUsesPlainEffects(true);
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

// A conversation of real-shaped messages drawn in a window: pictures to look at (saved under
// CORVANE_SCREENSHOT_DIR when set), and the states the pictures are meant to show.
class TimelineConversation : public TimelineViews
{
protected:
    TimelineConversation()
    {
        page = loader.createFromData("import QtQuick\nRectangle { color: \"#1e1e20\" }");
        column = loader.createFromData("import QtQuick\nColumn { x: 20; y: 20; width: 720; spacing: 22 }");
        shown = std::make_unique<ShownItem>(page.get(), QSize(760, 1000));
        qobject_cast<QQuickItem *>(column.get())->setParentItem(shown->item);
    }
    ~TimelineConversation() override
    {
        bubbles.clear();
        shown.reset();
    }

    QQuickItem *add(const ChatMessage &m)
    {
        bubbles.push_back(create("MessageBubble",
            { { u"message"_s, messageValue(m) }, { u"host"_s, hostValue() }, { u"skipEntryAnimation"_s, true } }));
        auto *item = qobject_cast<QQuickItem *>(bubbles.back().get());
        item->setParentItem(qobject_cast<QQuickItem *>(column.get()));
        item->setWidth(720);
        return item;
    }
    // The item with this object name in the visual tree below `from` (rows a repeater made are
    // not its object children).
    static QQuickItem *named(QQuickItem *from, const QString &name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = named(child, name))
                return found;
        }
        return nullptr;
    }
    AgentRunTimeline *timelineOf(QQuickItem *bubble) const
    {
        return bubble->findChild<AgentRunTimeline *>(u"agentRunTimeline"_s);
    }
    void save(const QString &name)
    {
        shown->window.grabWindow(); // lays out and draws
        if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
            shown->window.grabWindow().save(folder + u"/timeline-"_s + name + u".png"_s);
    }

    std::unique_ptr<QObject> page;
    std::unique_ptr<QObject> column;
    std::unique_ptr<ShownItem> shown;
    std::vector<std::unique_ptr<QObject>> bubbles;
};

TEST_F(TimelineConversation, LiveRunAndItsPrompts)
{
    QQuickItem *user = add(userMessage(u"Make the config parser skip comment lines, and add a test."_s,
        ClaudeEffort::Xhigh, ChatExecutionMode::Standard));
    QQuickItem *live = add(runMessage(TimelineTest::readRunEditRun(AgentRunStatus::Running, u"RUN-LIVE"_s)));
    add(taskMessage(u"running"_s));
    add(taskMessage(u"completed"_s));
    add(permissionMessage(u"REQ-1"_s, false));
    AgentRunTimeline *timeline = timelineOf(live);
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(timeline->isLive());
    EXPECT_TRUE(timeline->showsFileBadge());
    EXPECT_EQ(timeline->activityWord(), u"Editing"_s);
    // The model badge shows while the pointer is over the user's bubble.
    const QPointF overUser = user->mapToScene(QPointF(user->width() - 40, 20));
    QTest::mouseMove(&shown->window, overUser.toPoint());
    QQuickItem *badge = user->findChild<QQuickItem *>(u"modelBadge"_s);
    ASSERT_TRUE(badge);
    EXPECT_TRUE(waitUntil([&] { return badge->opacity() == 1; }));
    save(u"live"_s);
}

// A live run's own words stream through the streaming view: with a delta every 10 ms the text on
// screen changes about every 100 ms, a delta that ends a sentence shows at once, and the last text is
// on screen within 100 ms; a fence or a jump shows at once. When the run has finished its answer is
// drawn as markdown.
TEST_F(TimelineConversation, ALiveRunsTextStreamsAtItsPaceAndEndsAsMarkdown)
{
    RichContentClock::setForTesting(&clock);
    const auto restore = qScopeGuard([] { RichContentClock::setForTesting(nullptr); });
    const auto liveRun = [](const QString &text) {
        return runMessage(RunBuilder(AgentRunStatus::Running, u"RUN-LIVE"_s)
                              .milestones({ u"Reading parser.c"_s })
                              .says(text)
                              .activity(AgentActivityLabel::Thinking)
                              .record);
    };
    QString text = u"I'll look at how the parser reads a config line"_s;
    QQuickItem *bubble = add(liveRun(text));
    save(u"streaming"_s);
    QQuickItem *streaming = named(bubble, u"timelineStreamingText"_s);
    ASSERT_TRUE(streaming);
    auto *state = streaming->findChild<StreamingChatMarkdownState *>();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isStreaming());
    ASSERT_EQ(state->displayedMarkdown(), text);

    int commits = 0;
    QObject::connect(state, &StreamingChatMarkdownState::shownMarkdownChanged, [&] { ++commits; });
    for (int i = 0; i < 30; ++i) {
        clock.advance(std::chrono::milliseconds(10));
        text += u" word"_s;
        bubble->setProperty("message", messageValue(liveRun(text)));
    }
    EXPECT_GE(commits, 2);
    EXPECT_LE(commits, 3) << "30 deltas in 300 ms";
    EXPECT_NE(state->displayedMarkdown(), text) << "the last delta waits for its commit";
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(state->displayedMarkdown(), text);

    // A row's text is trimmed, so of the boundaries only a fence and a jump of more than 95 units
    // can end it; each shows at once.
    for (const QString &delta : { u" and then:\n```"_s, u" "_s + QString(96, u'x') }) {
        clock.advance(std::chrono::milliseconds(10));
        text += delta;
        bubble->setProperty("message", messageValue(liveRun(text)));
        EXPECT_EQ(state->displayedMarkdown(), text) << qPrintable(delta);
    }
    EXPECT_EQ(named(bubble, u"timelineStreamingText"_s), streaming) << "the same view follows the growing text";

    AgentRunRecord finished = RunBuilder(AgentRunStatus::Completed, u"RUN-LIVE"_s)
                                  .milestones({ u"Reading parser.c"_s })
                                  .says(text)
                                  .summary(u"## Done\n\nThe **parser** skips comment lines."_s)
                                  .record;
    bubble->setProperty("message", messageValue(runMessage(finished)));
    QQuickItem *answer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (answer = named(bubble, u"finalMessageText"_s)) && answer->isVisible(); }));
    auto *content = answer->findChild<ChatMarkdownText *>();
    ASSERT_TRUE(content);
    EXPECT_TRUE(waitUntil([&] { return content->showsRich(); }));
    EXPECT_EQ(content->document()->textDocument()->toPlainText().trimmed(), u"Done\nThe parser skips comment lines."_s);
    QTest::qWait(300); // the picture once the sections have faded in and out (decides nothing)
    save(u"finished-answer"_s);
}

// A subagent the run spawned is named in its colour; the pointer resting on the name brings up its
// info card (type, model, task) over the row, and leaving the name takes it away.
TEST_F(TimelineConversation, ASpawnedAgentsNameShowsItsInfoCardOnHover)
{
    host.setSpawnedSubagents({ { u"RUN-LIVE"_s,
        { { u"T-1"_s, u"Scout"_s, u"explorer"_s, RgbaColor{ 1, 0.62, 0.04, 1 }, RunRecordBuilder::origin,
            u"claude-haiku-4-5"_s, u"Find the callers of parse_line"_s } } } });
    QQuickItem *bubble = add(runMessage(TimelineTest::readRunEditRun(AgentRunStatus::Running, u"RUN-LIVE"_s)));
    save(u"spawned"_s);
    QQuickItem *name = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        name = named(bubble, u"spawnedAgentName"_s);
        return name && name->width() > 0;
    }));
    QQuickItem *card = named(name, u"agentInfoHoverCard"_s);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isVisible());
    const QPoint over = name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint();
    EXPECT_TRUE(waitUntil([&] {
        QTest::mouseMove(&shown->window, over);
        return card->isVisible() && card->opacity() == 1.0;
    }));
    EXPECT_EQ(card->property("agentType").toString(), u"explorer"_s);
    EXPECT_EQ(card->property("model").toString(), u"Haiku 4.5"_s);
    EXPECT_EQ(card->property("agentDescription").toString(), u"Find the callers of parse_line"_s);
    EXPECT_LT(card->mapToScene(QPointF(0, card->height())).y(), name->mapToScene(QPointF(0, name->height())).y())
        << "the card floats above the name";
    save(u"spawned-hover"_s);
    QTest::mouseMove(&shown->window, QPoint(700, 900));
    EXPECT_TRUE(waitUntil([&] { return !card->isVisible(); }));
}

TEST_F(TimelineConversation, FinishedRunsWithDiffAndPlan)
{
    add(runMessage(TimelineTest::readRunEditRun(AgentRunStatus::Completed, u"RUN-DONE"_s)));
    AgentRunRecord edited = TimelineTest::readRunEditRun(AgentRunStatus::Completed, u"RUN-DIFF"_s);
    edited.finalSummary.clear();
    QQuickItem *diff = add(runMessage(edited));
    add(runMessage(longPlanRun()));

    AgentRunTimeline *timeline = timelineOf(diff);
    ASSERT_TRUE(timeline);
    const QString path = u"/work/project/src/parser.c"_s;
    QList<GitDiffLine> lines;
    const QStringList code{ u"static bool parse_line(const char *line, struct entry *out)"_s, u"{"_s,
        u"    if (line[0] == '#')"_s, u"        return false;"_s, u"    const char *eq = strchr(line, '=');"_s,
        u"    if (!eq)"_s, u"        return false;"_s };
    for (int i = 0; i < code.size(); ++i)
        lines.append(
            { QString::number(i), i == 2 || i == 3 ? GitDiffLine::Kind::addition() : GitDiffLine::Kind::context(),
                i == 2 || i == 3 ? std::nullopt : std::optional<qint64>(40 + i), 40 + i, code[i], std::nullopt });
    host.setRunDiffs({ { RunKeys::trimmedPairKey(u"RUN-DIFF"_s, path), lines } }, {});
    const QModelIndex row = [&] {
        for (int i = 0; i < timeline->rows()->rowCount(); ++i) {
            const QModelIndex index = timeline->rows()->index(i);
            if (index.data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::EditedFile
                && index.data(TimelineRowModel::CanToggleRole).toBool())
                return index;
        }
        return QModelIndex();
    }();
    ASSERT_TRUE(row.isValid());
    timeline->toggleInlineDiff(row.data(TimelineRowModel::ExpansionKeyRole).toString(), path);
    EXPECT_EQ(
        timeline->rows()->index(row.row()).data(TimelineRowModel::DiffStateRole).toInt(), TimelineRowModel::DiffLines);
    save(u"finished"_s);
}

} // namespace

// The pictures the user sent: drawn through the image cache upright by their EXIF orientation (a
// photo stored 60 by 30 with orientation 6 shows 30 wide and 60 high, uncropped), each opening its
// large preview on a click; a path that is not a regular file shows its name and is never opened.
TEST_F(TimelineViews, AttachedPicturesShowUprightAndOpenTheirPreview)
{
    QImage landscape(60, 30, QImage::Format_RGB32);
    landscape.fill(Qt::darkCyan);
    const QString photo
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/photo.jpg"_s, exifOrientedJpeg(landscape, 6));
    ChatMessage m = userMessage(u"Look at this."_s, std::nullopt, ChatExecutionMode::Standard);
    m.attachmentPaths = { photo };
    const auto bubble = create("MessageBubble", { { u"message"_s, messageValue(m) }, { u"host"_s, hostValue() } });
    ASSERT_TRUE(bubble);
    ShownItem shown(bubble.get(), QSize(620, 500));
    QQuickItem *preview = findItem(bubble.get(), u"attachmentPreview"_s);
    ASSERT_TRUE(preview) << "the picture is drawn by the cached image item";
    ASSERT_TRUE(waitUntil([&] { return preview->property("imageSize").toSizeF() == QSizeF(30, 60); }));
    EXPECT_GT(preview->height(), preview->width()) << "upright and uncropped";

    QQuickItem *button = findItem(bubble.get(), u"attachmentImageButton"_s);
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->width() > 0; }));
    QObject *card = button->parentItem();
    ASSERT_TRUE(card);
    click(shown, button);
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        shown.window.grabWindow().save(folder + u"/user-image.png"_s);
    EXPECT_TRUE(waitUntil([&] { return card->property("isPreviewOpen").toBool(); }));

    // A FIFO named as a picture would block whoever opened it.
    const QString fifo = TestEnvironment::scratchHome() + u"/held.png"_s;
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    m.attachmentPaths = { fifo };
    const auto held = create("MessageBubble", { { u"message"_s, messageValue(m) }, { u"host"_s, hostValue() } });
    ASSERT_TRUE(held);
    ShownItem heldShown(held.get(), QSize(620, 500));
    QQuickItem *placeholder = findItem(held.get(), u"attachmentPlaceholder"_s);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *item = findItem(held.get(), u"attachmentPreview"_s);
        // Failed: the path was turned away without being read.
        return item && item->property("status").toInt() == 3 && placeholder->isVisible();
    }));
}

namespace {

// The first item under `root` (itself included) that has the property, visible or not.
QQuickItem *itemWithProperty(QQuickItem *root, const char *name)
{
    if (!root)
        return nullptr;
    if (root->property(name).isValid())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemWithProperty(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The thinking panel of a finished run: an opaque ground over the conversation, its "Edited" row
// opens the file's inline diff on a click, and its menu item carries a drawn icon.
TEST_F(TimelineViews, ThinkingPanelIsOpaqueAndItsEditedRowOpensItsDiff)
{
    const AgentRunRecord record = RunBuilder()
                                      .says(u"I'll look at the parser first."_s)
                                      .edited(u"/w/src/parser.c"_s, 1, 1)
                                      .summary(u"The parser skips comments now."_s)
                                      .record;
    const auto view = create("AgentRunMessageView",
        { { u"run"_s, QVariant::fromValue(AgentRunValue{ record }) }, { u"host"_s, hostValue() } });
    ASSERT_TRUE(view);
    ShownItem shown(view.get(), QSize(620, 700));
    auto *timeline = view->findChild<AgentRunTimeline *>(u"agentRunTimeline"_s);
    ASSERT_TRUE(timeline);
    timeline->setShowsReasoningPanel(true);

    QQuickItem *ground = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        ground = view->findChild<QQuickItem *>(u"thinkingPanelGround"_s);
        return ground && ground->isVisible() && ground->width() > 0;
    }));
    EXPECT_EQ(ground->property("color").value<QColor>().alpha(), 255) << "the answer never shows through";

    QQuickItem *panel = ground->parentItem();
    QQuickItem *edited = itemWithProperty(panel, "expansionKey");
    ASSERT_TRUE(edited) << "the panel lists the edited file";
    // Below the panel's header once the rows are laid out.
    ASSERT_TRUE(waitUntil([&] {
        return edited->isVisible() && edited->height() > 0
            && edited->mapToScene(QPointF(0, 0)).y() > panel->mapToScene(QPointF(0, 0)).y() + 48;
    }));
    EXPECT_FALSE(edited->property("isOpen").toBool());
    const QPointF label = edited->mapToScene(QPointF(40, 6));
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, label.toPoint());
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *row = itemWithProperty(panel, "expansionKey");
        return row && row->property("isOpen").toBool();
    })) << "a click opens the inline diff";
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        shown.window.grabWindow().save(folder + u"/thinking-panel.png"_s);
    // The panel and the menu are made when asked for: closed, the panel is gone, and a right click
    // on the run opens the menu, whose item opens the panel again.
    timeline->setShowsReasoningPanel(false);
    ASSERT_TRUE(waitUntil([&] { return !view->findChild<QQuickItem *>(u"thinkingPanelGround"_s); }));
    EXPECT_FALSE(view->findChild<QObject *>(u"showThinkingMenuItem"_s));
    auto *runItem = qobject_cast<QQuickItem *>(view.get());
    ASSERT_TRUE(runItem);
    QTest::mouseClick(&shown.window, Qt::RightButton, {}, runItem->mapToScene(QPointF(20, 10)).toPoint());
    QQuickItem *menuItem = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menuItem = view->findChild<QQuickItem *>(u"showThinkingMenuItem"_s);
        return menuItem && menuItem->isVisible() && menuItem->width() > 0;
    }));
    const QUrl icon = QQmlProperty::read(menuItem, u"icon.source"_s).toUrl();
    EXPECT_TRUE(QFile::exists(u":"_s + icon.path())) << icon.toString().toStdString();
    QMetaObject::invokeMethod(menuItem, "triggered");
    EXPECT_TRUE(timeline->showsReasoningPanel());
    EXPECT_TRUE(waitUntil([&] { return view->findChild<QQuickItem *>(u"thinkingPanelGround"_s) != nullptr; }));
}

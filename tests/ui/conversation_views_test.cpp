#include "new_chat.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_window.h"
#include "ui/effects/motion_preferences.h"
#include "viewmodel/assembly/conversation_pane_parts.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/session/session.h"
#include "viewmodel/timeline/timeline_host_feed.h"
#include "viewmodel/transcript/transcript_page_feed.h"
#include "wait_until.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_ConversationPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct ViewCase {
    const char *name;
    // An Item that holds the view; `vm` is the window's view model, `windowTimelineHost` the host
    // of its parts' timeline.
    const char *qml;
};

class ConversationViews : public testing::TestWithParam<ViewCase>
{
protected:
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    TimelineHostFeed timeline{ vm };
    QmlTestLoader loader;
};

const QByteArray imports = R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline
)";

// A conversation of `count` messages, alternating user and assistant, ids "m0", "m1", ...
QList<ChatMessage> conversation(int count, int firstNumber = 0)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = u"m%1"_s.arg(firstNumber + i);
        message.role = i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
        message.text = i % 3
            ? u"Message %1"_s.arg(firstNumber + i)
            : u"Message %1, which runs on for a while so that it wraps onto a second line "
              "in a column of at most seven hundred pixels and shows how rows differ in height."_s.arg(firstNumber + i);
        messages.append(message);
    }
    return messages;
}

} // namespace

// Every view of the pane is made, shown and drawn, with its required properties, without a single
// QML warning; the same again with reduced motion.
TEST_P(ConversationViews, CreatesAndDrawsWithoutWarnings)
{
    QList<ChatMessage> messages = conversation(4);
    ChatMessage tool;
    tool.id = u"tool"_s;
    tool.displayKind = ChatMessage::ToolCall{ u"Bash"_s, u"ls -la"_s };
    messages.append(tool);
    vm.messagesFeature().show(messages);
    for (const bool reduceMotion : { false, true }) {
        MotionPreferences::instance().setReduceMotion(reduceMotion);
        const QByteArray qml = imports
            + "Item {\n required property AppViewModel vm\n required property TimelineHost windowTimelineHost\n "
              "width: 1000\n height: 700\n"
            + GetParam().qml + "\n}\n";
        const auto view = loader.createFromData(qml,
            { { u"vm"_s, QVariant::fromValue(&vm) },
                { u"windowTimelineHost"_s, QVariant::fromValue(timeline.host()) } });
        ASSERT_TRUE(view);
        ShownItem shown(view.get(), QSize(1000, 700));
        // Drawn: a frame of the scene reaches the window (a warning while drawing fails the test).
        QSignalSpy drawn(&shown.window, &QQuickWindow::frameSwapped);
        shown.window.update();
        ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; }));
        shown.window.grabWindow();
    }
    MotionPreferences::instance().setReduceMotion(false);
}

INSTANTIATE_TEST_SUITE_P(Conversation, ConversationViews,
    testing::Values(ViewCase{ "NoThreadSelectedView", "NoThreadSelectedView { anchors.fill: parent }" },
        ViewCase{ "MessageListView",
            "MessageListView { anchors.fill: parent; viewModel: vm; messages: vm.conversation.messages; "
            "timelineHost: windowTimelineHost; conversationID: \"thread:a\"; isThreadLoading: false; "
            "bottomInsetHeight: "
            "148; maxContentWidth: 700; "
            "scrollToBottomRequestID: 0 }" },
        ViewCase{ "TranscriptHistoryLoadRow",
            "TranscriptHistoryLoadRow { width: 600; title: \"Load 64 earlier messages\"; subtitle: \"Showing "
            "latest 72 of 200 messages\"; isLoading: true }" },
        ViewCase{ "LongText", "LongText { width: 500; text: \"line one\\nline two\"; monospace: true }" },
        ViewCase{ "ScrollToLatestButton", "ScrollToLatestButton { shown: true }" },
        ViewCase{ "ComposerSlot", "ComposerSlot { width: 700; viewModel: vm }" },
        ViewCase{ "PermissionPrompt", "PermissionPrompt { width: 700; viewModel: vm }" },
        ViewCase{ "PlanQuestionCard", "PlanQuestionCard { width: 700; viewModel: vm }" },
        ViewCase{ "PermissionEditPreview",
            "PermissionEditPreview { width: 600; requestID: \"r\"; preview: ({ files: 1, additions: 2, deletions: 1, "
            "items: [{ id: \"f\", path: \"/a/b.txt\", originalPath: \"/a/c.txt\", kind: \"renamed\", additions: 2, "
            "deletions: 1, diffLines: [{ id: \"1\", kind: { type: \"addition\" }, text: \"x\" }] }] }) }" },
        ViewCase{ "PlanOptionRow",
            "PlanOptionRow { width: 500; index: 0; modelData: ({ label: \"SQLite\", description: \"One file\", "
            "numberText: \"1.\" }); isChosen: true; isHovered: false }" },
        ViewCase{ "PlanCustomAnswerRow", "PlanAnswerForm { id: f } PlanCustomAnswerRow { width: 500; form: f }" },
        ViewCase{ "ComposerCardStack", "ComposerCardStack { width: 700; viewModel: vm }" }),
    [](const auto &info) { return std::string(info.param.name); });

// The chat column of a window, shown at 1000 x 700.
struct ChatColumn {
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    TimelineHostFeed timeline{ vm };
    QmlTestLoader loader;
    std::unique_ptr<QObject> view = loader.createFromData(imports
            + "ChatDetailView { required property AppViewModel vm\n required property TimelineHost "
              "windowTimelineHost\n viewModel: vm\n timelineHost: windowTimelineHost\n width: 1000\n height: 700 }\n",
        { { u"vm"_s, QVariant::fromValue(&vm) }, { u"windowTimelineHost"_s, QVariant::fromValue(timeline.host()) } });
};

// The chat column shows the placeholder until a chat is on show; a new chat shows its stage until
// its first message, then the transcript: the page (the default) or the native list.
class ChatDetailView : public testing::TestWithParam<bool>
{
};

TEST_P(ChatDetailView, ShowsThePlaceholderTheStageOrTheTranscript)
{
    const bool pageEnabled = GetParam();
    if (!pageEnabled)
        UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
    ChatColumn column;
    AppViewModel &vm = column.vm;
    const auto &view = column.view;
    ASSERT_TRUE(view);
    ShownItem shown(view.get(), QSize(1000, 700));
    const auto shownItem = [&](const QString &name) {
        const auto *item = view->findChild<QQuickItem *>(name);
        return item && item->isVisible();
    };
    EXPECT_TRUE(shownItem(u"noThreadSelected"_s));
    EXPECT_FALSE(view->findChild<QQuickItem *>(u"conversationPane"_s));

    startNewChat(vm);
    ASSERT_TRUE(waitUntil([&] { return shownItem(u"conversationPane"_s); }));
    EXPECT_FALSE(shownItem(u"noThreadSelected"_s));
    EXPECT_TRUE(shownItem(u"newChatHero"_s));

    vm.messagesFeature().show(conversation(3));
    ASSERT_TRUE(waitUntil([&] { return !shownItem(u"newChatHero"_s); }));
    EXPECT_EQ(view->findChild<QQuickItem *>(u"transcriptLoader"_s)->opacity(), 1.0);
    EXPECT_EQ(shownItem(u"transcriptPageHost"_s), pageEnabled);
    EXPECT_EQ(shownItem(u"messageListView"_s), !pageEnabled);
    if (pageEnabled) {
        const auto *feed = view->findChild<TranscriptPageFeed *>(u"transcriptPageFeed"_s);
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->content().messages.size(), 3);
    } else {
        EXPECT_EQ(view->findChild<QObject *>(u"messageWindow"_s)->property("visibleCount").toInt(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(, ChatDetailView, testing::Values(true, false),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Page" : "NativeList"; });

// A pane made anew when it replaces the placeholder has parts of its own: the one it replaces
// leaves no feed behind, and the new one's feed shows the chat now on show.
TEST(ChatDetailViewPane, AReplacedPaneLeavesNoFeedBehind)
{
    ChatColumn column;
    AppViewModel &vm = column.vm;
    const auto &view = column.view;
    ASSERT_TRUE(view);
    ShownItem shown(view.get(), QSize(1000, 700));
    const auto feeds = [&] { return view->findChildren<TranscriptPageFeed *>(); };

    startNewChat(vm);
    vm.messagesFeature().show(conversation(3));
    ASSERT_TRUE(waitUntil([&] { return feeds().size() == 1 && feeds().first()->content().messages.size() == 3; }));
    const QPointer<TranscriptPageFeed> first = feeds().first();
    const QPointer<QObject> firstPane = view->findChild<QQuickItem *>(u"conversationPane"_s);

    // Nothing on show: the placeholder takes the pane's place.
    vm.sessionFeature().announceSignOut();
    ASSERT_TRUE(waitUntil([&] { return !firstPane && !first; }));
    EXPECT_TRUE(feeds().isEmpty());

    startNewChat(vm, u"other"_s);
    vm.messagesFeature().show(conversation(2, 10));
    ASSERT_TRUE(waitUntil([&] { return feeds().size() == 1 && feeds().first()->content().messages.size() == 2; }));
    EXPECT_EQ(feeds().first()->content().messages.first().id, u"m10"_s);
    const auto *parts = qobject_cast<ConversationPaneParts *>(feeds().first()->parent());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->parent(), view->findChild<QQuickItem *>(u"conversationPane"_s));
}

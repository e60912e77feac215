#include "held_route.h"
#include "model/send_message_request.h"
#include "new_chat.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_environment.h"
#include "test_window.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/timeline/timeline_host_feed.h"
#include "viewmodel/transcript/transcript_page_feed.h"
#include "wait_until.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The conversation pane of a window with the test's ports, showing a new chat, with the native
// list (the transcript page switched off).
class NativePane : public testing::Test
{
protected:
    NativePane()
    {
        UserDefaults::setValue(Preferences::webTranscriptEnabled.key, false);
        vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        // A run starts only in a project folder that exists.
        context = startNewChat(vm);
        view = loader.createFromData(R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline
ConversationPane { required property AppViewModel vm
    required property TimelineHost windowTimelineHost
    viewModel: vm
    timelineHost: windowTimelineHost
    width: 1000
    height: 800 }
)",
            { { u"vm"_s, QVariant::fromValue(&vm) },
                { u"windowTimelineHost"_s, QVariant::fromValue(timeline.host()) } });
        shown = std::make_unique<ShownItem>(view.get(), QSize(1000, 800));
    }
    // The views go while their window is there (a held run's card is live), then the held runs end.
    ~NativePane() override
    {
        if (shown)
            shown->item = nullptr;
        view.reset();
        shown.reset();
        route->gate.open();
        settleBackgroundWork();
    }

    QQuickItem *find(const std::function<bool(QQuickItem *)> &matches, QQuickItem *from = nullptr) const
    {
        QQuickItem *item = from ? from : shown->item;
        if (!item || !item->isVisible())
            return nullptr;
        if (matches(item))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(matches, child))
                return found;
        }
        return nullptr;
    }

    QQuickItem *named(const QString &name, QQuickItem *from = nullptr) const
    {
        return find([&](QQuickItem *item) { return item->objectName() == name; }, from);
    }

    void click(QQuickItem *item) const
    {
        QTest::mouseClick(&shown->window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // The text every text item of the list shows, as the user reads it (rich text without its
    // mark-up), one entry per item.
    QStringList listTexts() const
    {
        QStringList texts;
        QQuickItem *list = named(u"messageList"_s);
        if (!list)
            return texts;
        find(
            [&](QQuickItem *item) {
                if (item->inherits("QQuickTextEdit")) {
                    QString plain;
                    QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0),
                        Q_ARG(int, item->property("length").toInt()));
                    texts.append(plain);
                } else if (item->inherits("QQuickText")) {
                    texts.append(item->property("text").toString());
                }
                return false;
            },
            list);
        return texts;
    }

    QList<PendingSteerInstruction> queue() { return vm.steerQueueController().pendingSteerInstructions(); }

    // The prompts and permission modes of the runs started so far (held: no settling of the
    // background work while they are).
    QList<std::pair<QString, ToolPermissionMode>> runsStarted()
    {
        QList<std::pair<QString, ToolPermissionMode>> started;
        for (const RunTaskInputs &inputs : route->given())
            started.append({ inputs.prompt, inputs.permissionMode });
        return started;
    }

    // The window's runs go to a route of the test's, held until the test ends.
    std::shared_ptr<HeldRoute> route = std::make_shared<HeldRoute>();
    TestPorts ports{ .claudeRoute = route };
    AppViewModel vm{ ports.services() };
    TimelineHostFeed timeline{ vm };
    QUuid context;
    QmlTestLoader loader;
    std::unique_ptr<QObject> view;
    std::unique_ptr<ShownItem> shown;
};

ChatMessage message(const QString &id, ChatMessage::Role role, const QString &text)
{
    ChatMessage shown;
    shown.id = id;
    shown.role = role;
    shown.text = text;
    return shown;
}

} // namespace

// An answer in markdown shows formatted in the native list: its heading, emphasis, code and list
// items read as text without the markers that made them (underscores inside a word stay), its table
// is a table and its picture (a local image file) is drawn.
TEST_F(NativePane, TheListShowsMarkdownFormatted)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(40, 140, 90));
    const QString picturePath = TestEnvironment::scratchHome() + u"/diagram.png"_s;
    ASSERT_TRUE(picture.save(picturePath));
    vm.messagesFeature().show({ message(u"q"_s, ChatMessage::Role::User, u"Format something"_s),
        message(u"a"_s, ChatMessage::Role::Assistant,
            u"## Findings\n\nThe **bold claim** and snake_case_name hold, with `x + 1`.\n\n- first point\n- second "
            u"point\n\n"
            "```\nlet x = 1;\n```\n\n| Stage | Time |\n| --- | --- |\n| parse | 4 ms |\n\n![diagram]("_s
                // A link's target holds no raw space: the scratch home's name can.
                + QUrl::fromLocalFile(picturePath).toString(QUrl::FullyEncoded) + u")\n"_s) });
    // The answer's document holds a table and the picture (a long answer is drawn plain for a moment
    // before its parse).
    const auto answerDocument = [&]() -> QTextDocument * {
        QQuickItem *edit = find(
            [](QQuickItem *item) {
                auto *document = item->property("textDocument").value<QQuickTextDocument *>();
                return document && document->textDocument()->toPlainText().contains(u"Findings"_s);
            },
            named(u"messageList"_s));
        return edit ? edit->property("textDocument").value<QQuickTextDocument *>()->textDocument() : nullptr;
    };
    const auto holdsTableAndPicture = [&] {
        QTextDocument *document = answerDocument();
        if (!document)
            return false;
        bool table = false;
        for (QTextFrame *frame : document->rootFrame()->childFrames())
            table = table || qobject_cast<QTextTable *>(frame);
        bool image = false;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                image = image || it.fragment().charFormat().isImageFormat();
        }
        return table && image;
    };
    ASSERT_TRUE(waitUntil(holdsTableAndPicture));
    const QString shownText = listTexts().join(u'\n');
    for (const QString &expected :
        { u"Findings"_s, u"bold claim"_s, u"snake_case_name"_s, u"first point"_s, u"let x = 1;"_s, u"parse"_s })
        EXPECT_TRUE(shownText.contains(expected)) << qPrintable(expected);
    for (const QString &marker : { u"##"_s, u"**"_s, u"`"_s, u"- first"_s, u"| ---"_s, u"![diagram]"_s })
        EXPECT_FALSE(shownText.contains(marker)) << qPrintable(marker) << " in:\n" << qPrintable(shownText);
    shown->window.grabWindow();
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        shown->window.grabWindow().save(folder + u"/native-list-markdown.png"_s);
    EXPECT_TRUE(shownText.contains(u"Format something"_s));

    // The answer changes in place (as it does while it streams): the row follows.
    vm.messagesFeature().show({ message(u"q"_s, ChatMessage::Role::User, u"Format something"_s),
        message(u"a"_s, ChatMessage::Role::Assistant, u"## Findings\n\nNow *revised* twice."_s) });
    EXPECT_TRUE(waitUntil([&] { return listTexts().join(u'\n').contains(u"Now revised twice."_s); }));
}

// A permission request shown as a card in its bubble is answered from the card: "Cancel" drops it;
// "Allow once" runs the user's prompt again with full access. Either way the card goes.
TEST_F(NativePane, APermissionCardInTheListAnswersItsRequest)
{
    struct Case {
        const char *button;
        bool resends;
    };
    for (const Case &answer : { Case{ "denyButton", false }, Case{ "allowOnceButton", true } }) {
        SCOPED_TRACE(answer.button);
        ChatMessage permission;
        permission.id = u"permission"_s;
        permission.role = ChatMessage::Role::Assistant;
        permission.displayKind = ChatMessage::PermissionRequest{ u"touch marker"_s, u"req-1"_s, false };
        vm.messagesFeature().show({ message(u"q"_s, ChatMessage::Role::User, u"Make the marker"_s), permission });
        vm.permissionRequestController().reconcilePendingPermissionRequests();
        ASSERT_TRUE(vm.requestsFeature().state().pendingPermissionRequests.contains(u"req-1"_s));

        QQuickItem *button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *list = named(u"messageList"_s);
            return list && (button = named(QString::fromLatin1(answer.button), list));
        }));
        click(button);
        EXPECT_TRUE(
            waitUntil([&] { return !vm.requestsFeature().state().pendingPermissionRequests.contains(u"req-1"_s); }));
        EXPECT_EQ(vm.messagesFeature().indexOf(u"permission"_s), -1) << "the card goes with its answer";
        if (answer.resends) {
            EXPECT_TRUE(waitUntil([&] { return !runsStarted().isEmpty(); }));
            EXPECT_EQ(runsStarted(),
                (QList<std::pair<QString, ToolPermissionMode>>{
                    { u"Make the marker"_s, ToolPermissionMode::FullAccess } }));
        } else {
            EXPECT_TRUE(runsStarted().isEmpty());
        }
    }
}

// The steer messages queued in the conversation show in the card above the composer, oldest first,
// and each row's controls act on its own message: steer now, edit (back into the composer),
// remove, and the queueing switch.
TEST_F(NativePane, TheSteerQueueCardWorksOnTheQueuedMessages)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const PendingSteerInstruction first{ QUuid::createUuid(), u"first steer"_s, at };
    const PendingSteerInstruction second{ QUuid::createUuid(), u"second steer"_s, at.addSecs(1) };
    const PendingSteerInstruction third{ QUuid::createUuid(), u"third steer"_s, at.addSecs(2) };
    vm.conversationFeature().setSteerQueue(ComposingContextController::draftKey(context), { third, first, second });

    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = named(u"pendingSteerQueueCard"_s)); }));
    // The row that shows this prompt.
    const auto rowOf = [&](const QString &prompt) {
        return find([&](QQuickItem *item) { return item->property("prompt").toString() == prompt; }, card);
    };
    const auto control = [&](const QString &prompt, const QString &name) {
        QQuickItem *row = rowOf(prompt);
        return row ? named(name, row) : nullptr;
    };
    // Oldest first, once laid out.
    const auto topOf = [&](const QString &prompt) {
        QQuickItem *row = rowOf(prompt);
        return row ? row->mapToItem(card, QPointF()).y() : qQNaN();
    };
    EXPECT_TRUE(waitUntil([&] {
        return topOf(u"first steer"_s) < topOf(u"second steer"_s) && topOf(u"second steer"_s) < topOf(u"third steer"_s);
    }));

    QQuickItem *steerNow = control(u"second steer"_s, u"steerNow"_s);
    ASSERT_TRUE(steerNow);
    click(steerNow);
    // No run works in the conversation: the steer starts one.
    EXPECT_TRUE(waitUntil([&] { return !runsStarted().isEmpty(); }));
    ASSERT_EQ(runsStarted().size(), 1);
    EXPECT_EQ(runsStarted().first().first, u"second steer"_s);
    QQuickItem *remove = control(u"third steer"_s, u"steerRemove"_s);
    ASSERT_TRUE(remove);
    click(remove);
    ASSERT_TRUE(waitUntil([&] { return queue().size() == 1; }));
    EXPECT_EQ(queue().first().prompt, u"first steer"_s);
    EXPECT_TRUE(waitUntil([&] { return !rowOf(u"third steer"_s) && !rowOf(u"second steer"_s); }));

    // The menu's entries: queueing off, then the message back into the composer.
    EXPECT_TRUE(vm.settingsFeature().state().isSteerQueueingEnabled.get());
    const auto menuEntry = [&](const QString &name) {
        QQuickItem *entry = nullptr;
        QQuickItem *menuButton = control(u"first steer"_s, u"steerMenuButton"_s);
        EXPECT_TRUE(menuButton);
        if (!menuButton)
            return entry;
        click(menuButton);
        EXPECT_TRUE(waitUntil([&] {
            entry = find([&](QQuickItem *item) { return item->objectName() == name; }, shown->window.contentItem());
            return entry != nullptr;
        }));
        return entry;
    };
    if (QQuickItem *toggle = menuEntry(u"steerToggleQueueing"_s))
        click(toggle);
    EXPECT_TRUE(waitUntil([&] { return !vm.settingsFeature().state().isSteerQueueingEnabled.get(); }));
    if (QQuickItem *edit = menuEntry(u"steerEdit"_s))
        click(edit);
    EXPECT_TRUE(waitUntil([&] { return queue().isEmpty(); }));
    EXPECT_EQ(vm.composerController().state().text.get(), u"first steer"_s);
    EXPECT_TRUE(waitUntil([&] { return !named(u"pendingSteerQueueCard"_s); })) << "an empty queue shows no card";
}

#include "item_model_tester.h"
#include "ui/conversation/message_window_model.h"
#include "viewmodel/messages/message_list_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<ChatMessage> conversation(int count, int firstNumber = 0)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = u"m%1"_s.arg(firstNumber + i);
        message.role = i % 2 ? ChatMessage::Role::Assistant : ChatMessage::Role::User;
        message.text = u"message %1"_s.arg(firstNumber + i);
        messages.append(message);
    }
    return messages;
}

} // namespace

TEST(MessageWindowModel, ShowsTheNewestRowsAndFollowsTheConversation)
{
    MessageListModel messages;
    MessageWindowModel window;
    ItemModelTester tester(&window);
    window.setMessages(&messages);
    QSignalSpy tokens(&window, &MessageWindowModel::scrollTokenChanged);
    QSignalSpy counts(&window, &MessageWindowModel::messageCountChanged);

    messages.show(conversation(200));
    EXPECT_EQ(window.rowCount(), 72);
    EXPECT_EQ(window.messageIDAt(0), u"m128"_s);
    EXPECT_EQ(window.hiddenCount(), 128);
    EXPECT_EQ(window.loadEarlierTitle(), u"Load 64 earlier messages"_s);
    EXPECT_EQ(window.showingLatestTitle(), u"Showing latest 72 of 200 messages"_s);
    EXPECT_EQ(window.autoLoadTriggerRow(), 10);
    EXPECT_EQ(tokens.count(), 1);
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.first().at(1).toInt(), 200);

    // A new message: the window keeps its size.
    QList<ChatMessage> list = conversation(201);
    messages.show(list);
    EXPECT_EQ(window.rowCount(), 72);
    EXPECT_EQ(window.messageIDAt(0), u"m129"_s);
    EXPECT_EQ(tokens.count(), 2);

    // The last message grows: no new token, one changed row.
    QSignalSpy changed(&window, &QAbstractItemModel::dataChanged);
    list.last().text += u" and more"_s;
    messages.show(list);
    EXPECT_EQ(tokens.count(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 71);

    // Older messages: the former first row is still shown, 64 above it.
    ASSERT_TRUE(window.expandHistory());
    EXPECT_TRUE(window.isExpanding());
    EXPECT_EQ(window.rowCount(), 136);
    EXPECT_EQ(window.messageIDAt(64), u"m129"_s);
    EXPECT_EQ(window.hiddenCount(), 65);
    window.finishExpanding();
    messages.show(conversation(204));
    EXPECT_EQ(window.rowCount(), 139);
    EXPECT_EQ(window.messageIDAt(64), u"m129"_s);

    // Another conversation: back to the default window.
    window.setConversationID(u"thread:other"_s);
    EXPECT_EQ(window.rowCount(), 72);
    messages.show(conversation(10, 1000));
    EXPECT_EQ(window.rowCount(), 10);
    EXPECT_EQ(window.autoLoadTriggerRow(), -1);
    messages.show({});
    EXPECT_EQ(window.rowCount(), 0);
}

TEST(MessageWindowModel, NamesTheLatestResponse)
{
    MessageListModel messages;
    MessageWindowModel window;
    window.setMessages(&messages);
    QList<ChatMessage> list = conversation(1);
    messages.show(list);
    EXPECT_EQ(window.latestResponseMessageID(), QString()) << "only the user's message";

    ChatMessage blank;
    blank.id = u"blank"_s;
    blank.text = u" \n "_s;
    list.append(blank);
    messages.show(list);
    EXPECT_EQ(window.latestResponseMessageID(), QString()) << "no text";

    ChatMessage run;
    run.id = u"run"_s;
    run.displayKind = ChatMessage::AgentRun{ AgentRunRecord{} };
    list.insert(1, run);
    messages.show(list);
    EXPECT_EQ(window.latestResponseMessageID(), u"run"_s) << "a run card answers without text";

    list.last().text = u"Done."_s;
    messages.show(list);
    EXPECT_EQ(window.latestResponseMessageID(), u"blank"_s);
}

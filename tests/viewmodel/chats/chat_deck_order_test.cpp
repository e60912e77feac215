#include "fake_chat_deck_window.h"
#include "viewmodel/chats/chat_deck_items.h"
#include "viewmodel/chats/chat_deck_order.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace ChatDeckOrder;

namespace {

// Items as the builders give them: newest first, equal times by id.
QList<ChatDeckItem> items(const QList<std::pair<QString, int>> &chats)
{
    QList<ChatDeckItem> list;
    for (const auto &[id, minute] : chats) {
        ChatDeckItem::Fields item;
        item.id = id;
        item.lastMessageAt = at(minute);
        list.append(ChatDeckItem(item));
    }
    ChatDeckItems::sortChatDeckItems(list);
    return list;
}

} // namespace

TEST(ChatDeckOrder, KeepsPlacesUntilAChatIsNewOrNewer)
{
    ChatDeckOrderModel model;
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 3 }, { u"b"_s, 2 }, { u"c"_s, 1 } }), model),
        QStringList({ u"a"_s, u"b"_s, u"c"_s }));
    // Unchanged: the same order; a date moving back keeps its place and the later record.
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 3 }, { u"b"_s, 2 }, { u"c"_s, 1 } }), model),
        QStringList({ u"a"_s, u"b"_s, u"c"_s }));
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 0 }, { u"b"_s, 2 }, { u"c"_s, 1 } }), model),
        QStringList({ u"a"_s, u"b"_s, u"c"_s }));
    EXPECT_EQ(model.latestActivityByID.value(u"a"_s), at(3));
    // The middle one vanishes: the others keep their relative order.
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 3 }, { u"c"_s, 1 } }), model), QStringList({ u"a"_s, u"c"_s }));
    EXPECT_FALSE(model.latestActivityByID.contains(u"b"_s));
    // It returns: new again, so newest first.
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 0 }, { u"b"_s, 2 }, { u"c"_s, 1 } }), model),
        QStringList({ u"b"_s, u"c"_s, u"a"_s }));
    // The oldest gets a message: newest first again.
    EXPECT_EQ(computeChatDeckOrder(items({ { u"a"_s, 9 }, { u"b"_s, 2 }, { u"c"_s, 1 } }), model),
        QStringList({ u"a"_s, u"b"_s, u"c"_s }));
    EXPECT_EQ(model.latestActivityByID.size(), 3);

    EXPECT_TRUE(computeChatDeckOrder({}, model).isEmpty());
    EXPECT_TRUE(model.latestActivityByID.isEmpty());
}

TEST(ChatDeckOrder, FreshOrderTiesByID)
{
    ChatDeckOrderModel model;
    EXPECT_EQ(computeChatDeckOrder(items({ { u"thread:b"_s, 1 }, { u"pending:z"_s, 1 }, { u"thread:a"_s, 1 } }), model),
        QStringList({ u"pending:z"_s, u"thread:a"_s, u"thread:b"_s }));
}

TEST(ChatDeckOrder, StableIDsFirstThenTheRest)
{
    const QList<ChatDeckItem> builder = items({ { u"c"_s, 3 }, { u"a"_s, 2 }, { u"b"_s, 1 } });
    QStringList order;
    for (const ChatDeckItem &item : orderedChatDeckItems(builder, { u"b"_s, u"gone"_s, u"a"_s }))
        order.append(item.id());
    EXPECT_EQ(order, QStringList({ u"b"_s, u"a"_s, u"c"_s }));
    EXPECT_EQ(orderedChatDeckItems(builder, {}).size(), 3);
}

#include "viewmodel/transcript/stable_message_ids.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ChatMessage plain(const QString &id, ChatMessage::Role role, const QString &text)
{
    ChatMessage message;
    message.id = id;
    message.role = role;
    message.text = text;
    return message;
}

ChatMessage run(const QString &id, const QString &runID)
{
    ChatMessage message;
    message.id = id;
    message.role = ChatMessage::Role::Assistant;
    AgentRunRecord record;
    record.id = id + u"-record"_s;
    record.runID = runID;
    message.displayKind = ChatMessage::AgentRun{ record };
    return message;
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    return ids;
}

using Role = ChatMessage::Role;

struct Case {
    const char *name;
    QList<ChatMessage> shown;
    QList<ChatMessage> next;
    QStringList expectedIDs;
};

} // namespace

// The messages of a run read back from the transcript under the transcript's ids keep the ids they
// were shown with; a message that differs, or whose shown id is still listed, keeps its own.
TEST(StableMessageIDs, SameMessagesKeepTheirShownIDs)
{
    const QList<Case> cases{
        { "re-read under new ids", { plain(u"local-1"_s, Role::User, u"Hello"_s), run(u"run-message"_s, u"RUN-1"_s) },
            { plain(u"t-1"_s, Role::User, u"Hello "_s), run(u"t-2"_s, u"RUN-1"_s) },
            { u"local-1"_s, u"run-message"_s } },
        { "a message added at the end keeps its id", { plain(u"local-1"_s, Role::User, u"Hello"_s) },
            { plain(u"t-1"_s, Role::User, u"Hello"_s), plain(u"t-2"_s, Role::Assistant, u"Hi"_s) },
            { u"local-1"_s, u"t-2"_s } },
        { "another text is another message", { plain(u"local-1"_s, Role::User, u"Hello"_s) },
            { plain(u"t-1"_s, Role::User, u"Goodbye"_s) }, { u"t-1"_s } },
        { "another run is another message", { run(u"m-1"_s, u"RUN-1"_s) }, { run(u"t-1"_s, u"RUN-2"_s) },
            { u"t-1"_s } },
        { "another role is another message", { plain(u"local-1"_s, Role::User, u"Hi"_s) },
            { plain(u"t-1"_s, Role::Assistant, u"Hi"_s) }, { u"t-1"_s } },
        { "a shown id still listed is not lent", { plain(u"a"_s, Role::User, u"Same"_s) },
            { plain(u"a"_s, Role::User, u"Same"_s), plain(u"b"_s, Role::User, u"Same"_s) }, { u"a"_s, u"b"_s } },
        { "each shown id is lent once, in order",
            { plain(u"a"_s, Role::User, u"Same"_s), plain(u"b"_s, Role::User, u"Same"_s) },
            { plain(u"x"_s, Role::User, u"Same"_s), plain(u"y"_s, Role::User, u"Same"_s),
                plain(u"z"_s, Role::User, u"Same"_s) },
            { u"a"_s, u"b"_s, u"z"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StableMessageIDs stable;
        stable.apply(c.shown);
        EXPECT_EQ(idsOf(stable.apply(c.next)), c.expectedIDs);
    }
}

// Once lent, an id stays lent while the message changes (a later update of the re-read list), and a
// reset forgets it.
TEST(StableMessageIDs, ALentIDFollowsLaterUpdatesUntilReset)
{
    StableMessageIDs stable;
    stable.apply({ plain(u"local-1"_s, Role::User, u"Hello"_s), plain(u"local-2"_s, Role::Assistant, u"Hi"_s) });
    stable.apply({ plain(u"t-1"_s, Role::User, u"Hello"_s), plain(u"t-2"_s, Role::Assistant, u"Hi"_s) });
    EXPECT_EQ(idsOf(stable.apply(
                  { plain(u"t-1"_s, Role::User, u"Hello"_s), plain(u"t-2"_s, Role::Assistant, u"Hi, and more"_s) })),
        (QStringList{ u"local-1"_s, u"local-2"_s }));

    stable.reset();
    EXPECT_EQ(idsOf(stable.apply({ plain(u"t-1"_s, Role::User, u"Hello"_s) })), QStringList{ u"t-1"_s });
}

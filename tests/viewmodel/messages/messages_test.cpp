#include "item_model_tester.h"
#include "messages/reply_previews.h"
#include "viewmodel/messages/message_kind.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/messages/message_token_estimate.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/messages/run_card_model.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

ChatMessage userMessage(const QString &id, const QString &text, int seconds = 0)
{
    ChatMessage message;
    message.id = id;
    message.role = ChatMessage::Role::User;
    message.text = text;
    message.timestamp = start.addSecs(seconds);
    return message;
}

ChatMessage runMessage(const QString &runID, int seconds, bool plan, AgentRunStatus status)
{
    AgentRunRecord run;
    run.id = run.runID = run.messageID = runID;
    run.startedAt = start.addSecs(seconds);
    run.isPlanRun = plan;
    run.status = status;
    ChatMessage message;
    message.id = runID;
    message.role = ChatMessage::Role::Assistant;
    message.displayKind = ChatMessage::AgentRun{ run };
    return message;
}

ChatMessage withSummary(ChatMessage card, const QString &summary, AgentRunStatus status)
{
    AgentRunRecord run = *card.agentRun();
    run.finalSummary = summary;
    run.status = status;
    card.text = summary;
    card.displayKind = ChatMessage::AgentRun{ run };
    return card;
}

QList<ChatMessage> conversation(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.append(userMessage(u"m%1"_s.arg(i), u"message %1"_s.arg(i), i));
    return messages;
}

// Waits until the estimate's count on its worker is back.
bool counted(const MessageTokenEstimate &estimate)
{
    return waitUntil([&] { return !estimate.isCounting(); });
}

// The figure of a list, message by message.
qsizetype expectedEstimate(const QList<ChatMessage> &list)
{
    qsizetype total = 0;
    for (const ChatMessage &message : list)
        total += ReplyPreviews::messageTextTokenEstimate(message.text)
            + ReplyPreviews::attachmentTokenEstimate(message.attachmentPaths);
    return total;
}

} // namespace

// A streamed card changes its own row and names the roles that changed; the rest of a long
// conversation is left alone, and the card's own model follows through the row's role.
TEST(Messages, AStreamedCardChangesOnlyItsRow)
{
    Messages messages;
    MessageListModel *rows = messages.model();
    ItemModelTester tester(rows);
    QList<ChatMessage> list = conversation(2000);
    list.append(runMessage(u"run"_s, 3000, false, AgentRunStatus::Running));
    messages.show(list);
    ASSERT_EQ(rows->count(), 2001);
    RunCardModel *card = rows->data(rows->index(2000), MessageListModel::RunCardRole).value<RunCardModel *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(rows->data(rows->index(2000), MessageListModel::KindRole).toInt(), MessageKind::AgentRun);
    EXPECT_EQ(rows->data(rows->index(0), MessageListModel::KindRole).toInt(), MessageKind::Plain);

    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy cardChanged(card, &RunCardModel::cardChanged);
    ASSERT_TRUE(messages.replaceRunCard(withSummary(list.last(), u"Half"_s, AgentRunStatus::Running), true));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2000);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 2000);
    const auto roles = changed.first().at(2).value<QList<int>>();
    EXPECT_TRUE(roles.contains(MessageListModel::TextRole));
    EXPECT_TRUE(roles.contains(MessageListModel::SummaryRole));
    EXPECT_TRUE(roles.contains(MessageListModel::RevisionRole));
    EXPECT_FALSE(roles.contains(MessageListModel::MessageIdRole));
    EXPECT_FALSE(roles.contains(MessageListModel::TimestampRole));
    EXPECT_EQ(inserted.count() + reset.count(), 0);
    EXPECT_EQ(cardChanged.count(), 1);
    EXPECT_EQ(card->finalText(), u"Half"_s);
    EXPECT_EQ(rows->data(rows->index(2000), MessageListModel::RunCardRole).value<RunCardModel *>(), card)
        << "the same card object while the row stays";

    EXPECT_FALSE(messages.replaceRunCard(runMessage(u"elsewhere"_s, 1, false, AgentRunStatus::Running), true))
        << "a card not on screen changes nothing";
    EXPECT_EQ(changed.count(), 1);
}

// Appends, inserts before a run's card and removals are one row each; a list shown again keeps
// the rows that did not change.
TEST(Messages, ChangesByRow)
{
    Messages messages;
    MessageListModel *rows = messages.model();
    ItemModelTester tester(rows);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

    messages.show({ userMessage(u"u1"_s, u"hi"_s), runMessage(u"r1"_s, 1, false, AgentRunStatus::Running) });
    messages.append(userMessage(u"u2"_s, u"after"_s));
    messages.insertBeforeRunCard(userMessage(u"steer"_s, u"steer"_s), u"r1"_s);
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->messageAt(1).id, u"steer"_s);
    EXPECT_EQ(rows->messageAt(2).id, u"r1"_s);
    messages.insertBeforeRunCard(userMessage(u"late"_s, u"late"_s), u"gone"_s);
    EXPECT_EQ(rows->messageAt(4).id, u"late"_s) << "without the run's card: at the end";

    messages.remove(u"u2"_s);
    messages.removeAt(0);
    EXPECT_EQ(rows->messageAt(0).id, u"steer"_s);
    EXPECT_EQ(messages.indexOf(u"late"_s), 2);
    EXPECT_EQ(messages.indexOf(u"u2"_s), -1);

    const int revision = rows->revisionAt(0);
    QList<ChatMessage> reloaded = messages.list();
    reloaded.last().text = u"edited"_s;
    inserted.clear();
    changed.clear();
    messages.show(reloaded);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(rows->revisionAt(0), revision) << "an unchanged row keeps its revision";
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 2);
}

TEST(Messages, OnlyTheNewestPlanIsCurrent)
{
    const AgentRunStatus done = AgentRunStatus::Completed;
    Messages messages;
    messages.show({ runMessage(u"a"_s, 1, true, done), runMessage(u"b"_s, 2, true, done),
        runMessage(u"c"_s, 3, false, done), userMessage(u"thanks"_s, u"thanks"_s, 4) });
    EXPECT_EQ(messages.planRunVisibility().latestPlanLikeRunID, u"b"_s);
    EXPECT_EQ(messages.planRunVisibility().supersededRunIDs, QSet<QString>{ u"a"_s });
    EXPECT_EQ(messages.planRunVisibility().runMessageIndexByRunID.value(u"c"_s), 2);

    messages.append(userMessage(u"answer"_s, u"My CLARIFICATION ANSWER"_s, 5));
    EXPECT_EQ(messages.planRunVisibility().supersededRunIDs, (QSet<QString>{ u"a"_s, u"b"_s }));

    messages.show({ runMessage(u"x"_s, 1, true, done), runMessage(u"y"_s, 1, true, done) });
    EXPECT_EQ(messages.planRunVisibility().latestPlanLikeRunID, u"y"_s) << "equal starts: the later message";
    messages.show({ runMessage(u"x"_s, 1, true, done), runMessage(u"r"_s, 2, false, AgentRunStatus::Running) });
    EXPECT_EQ(messages.planRunVisibility().supersededRunIDs, QSet<QString>{ u"x"_s }) << "a later running run";

    // A streamed update of the running card leaves the visibility as it is; its end does not.
    messages.show({ runMessage(u"p"_s, 1, true, done), runMessage(u"q"_s, 2, true, AgentRunStatus::Running) });
    const QSet<QString> before = messages.planRunVisibility().supersededRunIDs;
    messages.replaceRunCard(withSummary(messages.list().last(), u"..."_s, AgentRunStatus::Running), true);
    EXPECT_EQ(messages.planRunVisibility().supersededRunIDs, before);
    messages.replaceRunCard(withSummary(messages.list().last(), u"Plan"_s, done), false);
    EXPECT_EQ(messages.planRunVisibility().latestPlanLikeRunID, u"q"_s);
}

// A list shown again is counted from its texts: a message whose text or attachments changed under
// the same id counts anew, an equal text in storage of its own counts the same.
TEST(MessageTokenEstimateTest, AListShownAgainIsCountedFromItsTexts)
{
    VirtualClock clock;
    Messages messages;
    MessageTokenEstimate estimate(messages, clock);
    const QList<ChatMessage> list = conversation(3);
    messages.show(list);
    ASSERT_TRUE(counted(estimate));
    const qsizetype shown = estimate.value();
    EXPECT_EQ(shown, expectedEstimate(list));

    QList<ChatMessage> changed = list;
    changed[1].text += u" and many more words than before, every one of them counted"_s;
    messages.show(changed);
    ASSERT_TRUE(counted(estimate));
    const qsizetype longer = estimate.value();
    EXPECT_GT(longer, shown);
    changed[1].attachmentPaths = { u"/tmp/picture.png"_s };
    messages.show(changed);
    ASSERT_TRUE(counted(estimate));
    EXPECT_GT(estimate.value(), longer);

    messages.show(list);
    ASSERT_TRUE(counted(estimate));
    EXPECT_EQ(estimate.value(), shown);
    QList<ChatMessage> copied = list;
    for (ChatMessage &message : copied)
        message.text = QString(message.text.constData(), message.text.size());
    messages.show(copied);
    ASSERT_TRUE(counted(estimate));
    EXPECT_EQ(estimate.value(), shown);
}

// Changes that come while a count runs on its worker supersede it: only the figure of the newest
// list lands, once, and it is that list's figure.
TEST(MessageTokenEstimateTest, ANewerChangeSupersedesARunningCount)
{
    VirtualClock clock;
    Messages messages;
    MessageTokenEstimate estimate(messages, clock);
    QSignalSpy recalculated(&estimate, &MessageTokenEstimate::recalculated);
    QList<ChatMessage> list = conversation(2500);
    messages.show(list);
    ASSERT_TRUE(estimate.isCounting()) << "the count runs on a worker, not in the change";
    list[7].text = u"a text made longer while the first count runs, with more words"_s;
    messages.show(list);
    list.removeAt(100);
    list.append(userMessage(u"new"_s, u"one more message"_s, 3000));
    messages.show(list);
    ASSERT_TRUE(counted(estimate));
    ASSERT_EQ(recalculated.count(), 1) << "the superseded counts give no figure";
    EXPECT_EQ(recalculated.first().first().value<qsizetype>(), estimate.value());
    EXPECT_EQ(estimate.value(), expectedEstimate(list));
    EXPECT_NE(estimate.value(), expectedEstimate(conversation(2500)));
}

// The token estimate follows a load or a send at once; the updates of a streaming answer move it
// once, 420 ms after the last of them, and a change that is not streamed replaces the wait.
TEST(MessageTokenEstimateTest, StreamedUpdatesAreCountedOnceAfterTheLast)
{
    using namespace std::chrono_literals;
    VirtualClock clock;
    Messages messages;
    MessageTokenEstimate estimate(messages, clock);
    QSignalSpy recalculated(&estimate, &MessageTokenEstimate::recalculated);
    QList<ChatMessage> list = conversation(3);
    list.append(runMessage(u"run"_s, 10, false, AgentRunStatus::Running));
    messages.show(list);
    ASSERT_TRUE(estimate.isCounting()) << "a load is counted at once";
    ASSERT_TRUE(counted(estimate));
    ASSERT_EQ(recalculated.count(), 1);
    const qsizetype loaded = estimate.value();
    EXPECT_GT(loaded, 0);

    QString answer;
    for (int i = 0; i < 10; ++i) {
        answer += u"more words of the answer "_s;
        messages.replaceRunCard(withSummary(list.last(), answer, AgentRunStatus::Running), true);
        clock.advance(50ms);
    }
    EXPECT_FALSE(estimate.isCounting()) << "nothing while the answer streams";
    EXPECT_EQ(estimate.value(), loaded);
    clock.advance(MessageTokenEstimate::streamedDelay - 50ms - 1ms);
    EXPECT_FALSE(estimate.isCounting());
    clock.advance(1ms);
    ASSERT_TRUE(estimate.isCounting()) << "one count, 420 ms after the last update";
    ASSERT_TRUE(counted(estimate));
    ASSERT_EQ(recalculated.count(), 2);
    EXPECT_GT(estimate.value(), loaded);
    EXPECT_FALSE(estimate.isPending());

    // A send while a count waits: counted at once, and the wait is dropped.
    messages.replaceRunCard(withSummary(list.last(), answer + u"tail"_s, AgentRunStatus::Running), true);
    ASSERT_TRUE(estimate.isPending());
    messages.append(userMessage(u"next"_s, u"and another question with words"_s, 20));
    EXPECT_TRUE(estimate.isCounting());
    EXPECT_FALSE(estimate.isPending());
    ASSERT_TRUE(counted(estimate));
    EXPECT_EQ(recalculated.count(), 3);
    const qsizetype afterSend = estimate.value();
    clock.advance(1s);
    EXPECT_FALSE(estimate.isCounting()) << "the dropped wait never counts";
    EXPECT_EQ(recalculated.count(), 3);
    EXPECT_EQ(estimate.value(), afterSend);
}

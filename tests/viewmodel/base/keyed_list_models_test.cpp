#include "item_model_tester.h"
#include "viewmodel/subagents/subagent_card_model.h"
#include "viewmodel/threads/pending_thread_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <typename Model, typename Id> QStringList idsOf(const Model &model, Id role)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(role).toString());
    return ids;
}

ActiveSubagentInfo subagent(const QString &id, const QString &activity = u"Thinking"_s)
{
    ActiveSubagentInfo card;
    card.id = id;
    card.displayName = u"Agent "_s + id;
    card.agentType = u"explorer"_s;
    card.activityText = activity;
    return card;
}

PendingThreadRow pending(const QString &id, const QString &title = u"New chat"_s)
{
    PendingThreadRow row;
    row.id = id;
    row.title = title;
    return row;
}

} // namespace

// The keyed lists that only QML reads: arrivals, a changed row, a reorder, removals and the empty
// list, each kept to the item-model rules, with the count following.
TEST(KeyedListModels, SubagentCardsFollowTheRunsSubagents)
{
    SubagentCardModel model;
    ItemModelTester tester(&model);
    QSignalSpy counted(&model, &SubagentCardModel::countChanged);
    const struct {
        QList<ActiveSubagentInfo> cards;
        QStringList ids;
    } steps[] = {
        { { subagent(u"a"_s), subagent(u"b"_s), subagent(u"c"_s) }, { u"a"_s, u"b"_s, u"c"_s } },
        { { subagent(u"a"_s), subagent(u"b"_s, u"Completed"_s), subagent(u"c"_s) }, { u"a"_s, u"b"_s, u"c"_s } },
        { { subagent(u"c"_s), subagent(u"a"_s) }, { u"c"_s, u"a"_s } },
        { { subagent(u"d"_s), subagent(u"c"_s), subagent(u"a"_s), subagent(u"e"_s) },
            { u"d"_s, u"c"_s, u"a"_s, u"e"_s } },
        { {}, {} },
    };
    for (const auto &step : steps) {
        model.setCards(step.cards);
        EXPECT_EQ(idsOf(model, SubagentCardModel::CardIdRole), step.ids);
        EXPECT_EQ(model.count(), step.ids.size());
    }
    EXPECT_EQ(counted.count(), 4) << "the count changes only when the number of cards does";
    model.setCards({ subagent(u"a"_s, u"Awaiting approval"_s) });
    EXPECT_EQ(model.index(0).data(SubagentCardModel::ActivityTextRole).toString(), u"Awaiting approval"_s);
}

TEST(KeyedListModels, PendingThreadsFollowTheUnlistedChats)
{
    PendingThreadModel model;
    ItemModelTester tester(&model);
    const struct {
        QList<PendingThreadRow> rows;
        QStringList ids;
    } steps[] = {
        { { pending(u"pending-1"_s) }, { u"pending-1"_s } },
        { { pending(u"pending-2"_s), pending(u"pending-1"_s, u"Renamed"_s) }, { u"pending-2"_s, u"pending-1"_s } },
        { { pending(u"pending-1"_s), pending(u"pending-2"_s) }, { u"pending-1"_s, u"pending-2"_s } },
        { { pending(u"pending-2"_s) }, { u"pending-2"_s } },
        { {}, {} },
    };
    for (const auto &step : steps) {
        model.setRows(step.rows);
        EXPECT_EQ(idsOf(model, PendingThreadModel::PendingIdRole), step.ids);
    }
    model.setRows({ pending(u"pending-3"_s, u"Third"_s) });
    EXPECT_EQ(model.index(0).data(PendingThreadModel::TitleRole).toString(), u"Third"_s);
}

#include "item_model_tester.h"
#include "json_literal.h"
#include "wait_until.h"

#include <QStringListModel>
#include <QTimer>

#include <atomic>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Announces an inserted row without adding it.
class LyingModel : public QStringListModel
{
public:
    void announceRow()
    {
        beginInsertRows(QModelIndex(), 0, 0);
        endInsertRows();
    }
};

} // namespace

TEST(ItemModelTester, PassesAModelThatKeepsTheRulesAndFailsOneThatBreaksThem)
{
    QStringListModel honest;
    {
        const ItemModelTester tester(&honest);
        honest.setStringList({ u"a"_s, u"b"_s });
        honest.insertRows(1, 2);
        honest.removeRows(0, 1);
    }

    LyingModel lying;
    const ItemModelTester tester(&lying);
    EXPECT_NONFATAL_FAILURE(lying.announceRow(), "item model rule broken");
}

TEST(WaitUntil, HandlesEventsUntilTheConditionHoldsAndGivesUpAtTheDeadline)
{
    bool fired = false;
    QTimer::singleShot(20ms, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }));

    std::atomic<bool> done = false;
    std::thread worker([&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_FALSE(waitUntil([] { return false; }, 30ms));
}

TEST(JsonLiteral, ParsesEachShapeAndFailsOnText)
{
    EXPECT_EQ(jsonObject(R"({"a": [1, "x"]})"), (QJsonObject{ { "a"_L1, QJsonArray{ 1, u"x"_s } } }));
    EXPECT_EQ(jsonValue("\"text\""), QJsonValue(u"text"_s));
    EXPECT_EQ(jsonValue("null"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(jsonArray("[]"), QJsonArray());
    EXPECT_NONFATAL_FAILURE(jsonObject("{"), "not one JSON value");
    EXPECT_NONFATAL_FAILURE(jsonObject("[1]"), "not a JSON object");
}

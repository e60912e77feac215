#include "threads/handoff_chains.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using HandoffChains::linearizeHandoffChains;

namespace {

QDateTime at(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

using Links = QHash<QString, QString>;
using Dates = QHash<QString, QDateTime>;

} // namespace

TEST(HandoffChains, AForkBecomesOneChainByLastActivity)
{
    const struct {
        const char *name;
        Links links;
        Dates dates;
        Links expected;
    } cases[] = {
        { "TwoSuccessors", { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } },
            { { u"A"_s, at(1) }, { u"B"_s, at(2) }, { u"C"_s, at(3) } }, { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } } },
        { "EqualDatesByID", { { u"C"_s, u"A"_s }, { u"B"_s, u"A"_s } },
            { { u"A"_s, at(1) }, { u"B"_s, at(2) }, { u"C"_s, at(2) } }, { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } } },
        { "AThreadComesAfterItsPredecessor", { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s }, { u"D"_s, u"B"_s } },
            { { u"A"_s, at(1) }, { u"B"_s, at(5) }, { u"C"_s, at(3) }, { u"D"_s, at(4) } },
            { { u"C"_s, u"A"_s }, { u"B"_s, u"C"_s }, { u"D"_s, u"B"_s } } },
        { "UndatedMemberKeepsTheTree", { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } }, { { u"B"_s, at(2) } },
            { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } } },
        { "RootNeedsNoDate", { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } }, { { u"B"_s, at(2) }, { u"C"_s, at(1) } },
            { { u"C"_s, u"A"_s }, { u"B"_s, u"C"_s } } },
        { "NoFork", { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } }, {}, { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } } },
        { "Cycle", { { u"A"_s, u"B"_s }, { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } },
            { { u"A"_s, at(1) }, { u"B"_s, at(2) }, { u"C"_s, at(3) } },
            { { u"A"_s, u"B"_s }, { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } } },
    };
    for (const auto &test : cases)
        EXPECT_EQ(linearizeHandoffChains(test.links, test.dates), test.expected) << test.name;
}

#include "model/json_access.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QJsonObject sample()
{
    return QJsonDocument::fromJson(R"({"s":"text","blank":"  ","n":3,"f":2.5,"t":true,"one":1,"zero":0,
        "null":null,"o":{"k":1},"a":[1,2],"big":1e300})")
        .object();
}

} // namespace

TEST(JsonAccess, WrongTypesAndMissingKeysReadAsAbsent)
{
    const QJsonObject json = sample();
    EXPECT_EQ(JsonAccess::string(json, "s"_L1), u"text"_s);
    EXPECT_FALSE(JsonAccess::string(json, "n"_L1));
    EXPECT_FALSE(JsonAccess::string(json, "null"_L1));
    EXPECT_FALSE(JsonAccess::string(json, "missing"_L1));
    EXPECT_FALSE(JsonAccess::nonBlankString(json, "blank"_L1));
    EXPECT_FALSE(JsonAccess::object(json, "a"_L1));
    EXPECT_FALSE(JsonAccess::array(json, "o"_L1));
    EXPECT_EQ(JsonAccess::array(json, "a"_L1)->size(), 2);
    EXPECT_EQ(JsonAccess::object(json, "o"_L1)->value("k"_L1).toInt(), 1);
}

TEST(JsonAccess, NumbersReadLeniently)
{
    const QJsonObject json = sample();
    EXPECT_EQ(JsonAccess::integer(json, "n"_L1), 3);
    EXPECT_FALSE(JsonAccess::integer(json, "f"_L1)) << "a fraction is not an integer";
    EXPECT_FALSE(JsonAccess::integer(json, "big"_L1)) << "out of range";
    EXPECT_EQ(JsonAccess::number(json, "f"_L1), 2.5);
    EXPECT_EQ(JsonAccess::boolean(json, "t"_L1), true);
    EXPECT_EQ(JsonAccess::boolean(json, "one"_L1), true);
    EXPECT_EQ(JsonAccess::boolean(json, "zero"_L1), false);
    EXPECT_FALSE(JsonAccess::boolean(json, "s"_L1));
}

TEST(JsonAccess, ParseObjectAcceptsOnlyObjects)
{
    EXPECT_TRUE(JsonAccess::parseObject(R"({"a":1})"));
    EXPECT_FALSE(JsonAccess::parseObject("[1]"));
    EXPECT_FALSE(JsonAccess::parseObject("{\"a\":"));
    EXPECT_FALSE(JsonAccess::parseObject(""));
}

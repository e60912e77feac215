#include "model/json_date.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(JsonDate, Iso8601)
{
    const QDateTime whole(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_EQ(JsonDate::toIso8601(whole), u"2025-01-02T03:04:05Z"_s);
    EXPECT_EQ(JsonDate::toIso8601(whole.addMSecs(250)), u"2025-01-02T03:04:05.250Z"_s);
    EXPECT_EQ(JsonDate::toIso8601(JsonDate::distantPast()), u"0001-01-01T00:00:00Z"_s);

    EXPECT_EQ(JsonDate::fromIso8601(u"2025-01-02T03:04:05Z"), whole);
    EXPECT_EQ(JsonDate::fromIso8601(u"2025-01-02T05:04:05.250+02:00"), whole.addMSecs(250));
    EXPECT_EQ(JsonDate::fromIso8601(u"0001-01-01T00:00:00Z"), JsonDate::distantPast());
    EXPECT_FALSE(JsonDate::fromIso8601(u"2025-01-02T03:04:05"));
    EXPECT_FALSE(JsonDate::fromIso8601(u"2025-01-02"));
    EXPECT_FALSE(JsonDate::fromIso8601(u""));
}

TEST(JsonDate, SecondsSince2001)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(JsonDate::toSecondsSince2001(reference), 0);
    EXPECT_EQ(JsonDate::toSecondsSince2001(reference.addSecs(90).addMSecs(500)), 90.5);
    EXPECT_EQ(JsonDate::toSecondsSince2001(JsonDate::distantPast()), -63113904000.0);
    EXPECT_EQ(JsonDate::fromSecondsSince2001(-86400.25), reference.addSecs(-86400).addMSecs(-250));
    EXPECT_FALSE(JsonDate::fromSecondsSince2001(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(JsonDate::fromSecondsSince2001(1e300));

    EXPECT_EQ(JsonDate::decode(QJsonValue(90.5), JsonDateForm::SecondsSince2001), reference.addMSecs(90500));
    EXPECT_FALSE(JsonDate::decode(QJsonValue(u"2001-01-01T00:00:00Z"_s), JsonDateForm::SecondsSince2001));
    EXPECT_FALSE(JsonDate::decode(QJsonValue(0), JsonDateForm::Iso8601));
}

#include "model/usage_token_terrain_payload.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

UsageTokenTerrainPeak samplePeak()
{
    return { u"/work/app"_s, u"app"_s, 12, 1500, u"app (1.5K Tokens)"_s, 1, 0.08, 0.31, 0.09, 0.08, 1.24 };
}

QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(UsageTokenTerrainPayload, PayloadsRoundTripWithExactlyTheirKeys)
{
    const UsageTokenTerrainPayload payload{ { samplePeak(), samplePeak() } };
    const QJsonObject json = payload.toJson();
    EXPECT_EQ(json.keys(), QStringList{ u"peaks"_s });
    EXPECT_EQ(json.value("peaks"_L1).toArray().first().toObject().keys().size(), 11);
    const auto read = UsageTokenTerrainPayload::fromJson(json);
    ASSERT_TRUE(read) << userMessage(read.error()).toStdString();
    EXPECT_EQ(*read, payload);
    EXPECT_EQ(UsageTokenTerrainPayload::fromJson(parsed(R"({"peaks":[]})")), UsageTokenTerrainPayload{});

    const QJsonObject hud = UsageTokenTerrainHudPayload::standard().toJson();
    EXPECT_EQ(
        hud, parsed(R"({"title":"Activity Terrain","hint":"Drag to orbit · Scroll to zoom · Double-click to reset"})"));
}

TEST(UsageTokenTerrainPayload, ReadingAPeakIsStrictAboutItsKeysOnly)
{
    const QJsonObject whole = samplePeak().toJson();
    const auto peaksWith = [](const QJsonObject &peak) {
        return UsageTokenTerrainPayload::fromJson(QJsonObject{ { "peaks"_L1, QJsonArray{ peak } } });
    };

    // A key of another name is ignored.
    QJsonObject extra = whole;
    extra.insert("colour"_L1, u"#fff"_s);
    const auto withExtra = UsageTokenTerrainPeak::fromJson(extra);
    ASSERT_TRUE(withExtra);
    EXPECT_EQ(*withExtra, samplePeak());

    struct Case {
        const char *name;
        const char *key;
        QJsonValue value; // undefined: the key is left out
        DecodeError error;
    };
    for (const Case &c : {
             Case{ "MissingAmplitude", "amplitude", QJsonValue::Undefined,
                 { DecodeError::Kind::Missing, u"peaks[0].amplitude"_s } },
             Case{ "NullTitle", "title", QJsonValue::Null, { DecodeError::Kind::Missing, u"peaks[0].title"_s } },
             Case{ "TextCount", "messageCount", u"12"_s, { DecodeError::Kind::WrongType, u"peaks[0].messageCount"_s } },
             Case{ "FractionalTokens", "estimatedTokens", 1.5,
                 { DecodeError::Kind::WrongType, u"peaks[0].estimatedTokens"_s } },
             Case{ "NumberLabel", "displayLabel", 3, { DecodeError::Kind::WrongType, u"peaks[0].displayLabel"_s } },
             Case{ "TextCentre", "centerX", u"0.1"_s, { DecodeError::Kind::WrongType, u"peaks[0].centerX"_s } },
         }) {
        QJsonObject peak = whole;
        if (c.value.isUndefined())
            peak.remove(QLatin1StringView(c.key));
        else
            peak.insert(QLatin1StringView(c.key), c.value);
        const auto read = peaksWith(peak);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error(), c.error) << c.name << ": " << userMessage(read.error()).toStdString();
    }

    // The first offending key in field order decides; a later peak's fault fails the whole payload.
    QJsonObject twoFaults = whole;
    twoFaults.remove("amplitude"_L1);
    twoFaults.remove("title"_L1);
    EXPECT_EQ(
        UsageTokenTerrainPeak::fromJson(twoFaults).error(), (DecodeError{ DecodeError::Kind::Missing, u"title"_s }));
    QJsonObject noAmplitude = whole;
    noAmplitude.remove("amplitude"_L1);
    const auto second
        = UsageTokenTerrainPayload::fromJson(QJsonObject{ { "peaks"_L1, QJsonArray{ whole, noAmplitude } } });
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().path, u"peaks[1].amplitude"_s);
    EXPECT_FALSE(UsageTokenTerrainPayload::fromJson(parsed("{}")));
    EXPECT_FALSE(UsageTokenTerrainPayload::fromJson(parsed(R"({"peaks":{}})")));
    EXPECT_FALSE(UsageTokenTerrainPayload::fromJson(parsed(R"({"peaks":[3]})")));
}

} // namespace

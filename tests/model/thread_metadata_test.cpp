#include "model/active_subagent_info.h"
#include "model/claude_thread_summary.h"
#include "model/subagent_color_palette.h"
#include "model/thread_metadata.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ThreadMetadataEntry, Json)
{
    ThreadMetadataEntry archived;
    archived.isArchived = true;
    const QJsonObject json = archived.toJson(JsonDateForm::SecondsSince2001);
    EXPECT_EQ(json, (QJsonObject{ { "isArchived"_L1, true } }));
    EXPECT_EQ(ThreadMetadataEntry::fromJson(json, JsonDateForm::SecondsSince2001), archived);
    EXPECT_TRUE(ThreadMetadataEntry{}.toJson(JsonDateForm::SecondsSince2001).isEmpty());

    const auto decode = [](const char *text) {
        return ThreadMetadataEntry::fromJson(QJsonDocument::fromJson(text).object(), JsonDateForm::SecondsSince2001);
    };
    const auto nulls = decode(R"({"isArchived": null, "customTitle": null, "extra": {"a": 1}})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls, ThreadMetadataEntry{}) << "null is unset, not false";
    EXPECT_TRUE(nulls->toJson(JsonDateForm::SecondsSince2001).isEmpty()) << "unknown keys are not written back";

    const auto wrong = decode(R"({"agentColorIndex": 1.5})");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().path, u"agentColorIndex"_s);
    const auto badFallback = decode(R"({"messagePresentationFallbacks": [{"text": "a"}, {"timestamp": 1}]})");
    ASSERT_FALSE(badFallback);
    EXPECT_EQ(badFallback.error().path, u"messagePresentationFallbacks[1].text"_s);
}

TEST(ThreadMetadataStore, Json)
{
    const auto decode = [](const char *text) {
        return ThreadMetadataStore::fromJson(QJsonDocument::fromJson(text).object(), JsonDateForm::SecondsSince2001);
    };
    const auto empty = decode(R"({"threads": {}})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->threads.isEmpty());
    EXPECT_FALSE(decode("{}"));
    EXPECT_EQ(
        ThreadMetadataStore{}.toJson(JsonDateForm::SecondsSince2001), (QJsonObject{ { "threads"_L1, QJsonObject() } }));
}

TEST(ClaudeThreadSummary, EqualityCoversEveryField)
{
    ClaudeThreadSummary summary;
    summary.id = u"t"_s;
    summary.lastUserMessageAt = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
    ClaudeThreadSummary later = summary;
    later.lastUserMessageAt = later.lastUserMessageAt.addSecs(1);
    EXPECT_NE(later, summary);
    ClaudeThreadSummary emptyAgent = summary;
    emptyAgent.agentID = u""_s;
    EXPECT_NE(emptyAgent, summary);
    EXPECT_EQ(qHash(ClaudeThreadSummary(summary)), qHash(summary));
    EXPECT_EQ(fromRawValue<ClaudeThreadKind>(u"subagent"), ClaudeThreadKind::Subagent);
    EXPECT_FALSE(fromRawValue<ClaudeThreadKind>(u"Primary"));
}

TEST(SubagentColorPalette, IndexesWrapAround)
{
    const QList<RgbaColor> &palette = subagentColorPalette();
    ASSERT_EQ(palette.size(), 15);
    for (const RgbaColor &color : palette)
        EXPECT_EQ(color.alpha, 1);
    EXPECT_EQ(palette[0], StandardColors::blue);
    EXPECT_EQ(palette[11], StandardColors::brown);
    EXPECT_EQ(palette[12], RgbaColor::fromHsb(0.55, 0.7, 0.9));
    EXPECT_EQ(subagentColor(std::nullopt), palette[0]);
    EXPECT_EQ(subagentColor(16), palette[1]);
    EXPECT_EQ(subagentColor(-1), palette[14]);
    EXPECT_EQ(subagentColor(-15), palette[0]);
}

TEST(RgbaColor, FromHsb)
{
    const RgbaColor teal = RgbaColor::fromHsb(0.55, 0.7, 0.9);
    EXPECT_NEAR(teal.red, 0.27, 1e-9);
    EXPECT_NEAR(teal.green, 0.711, 1e-9);
    EXPECT_NEAR(teal.blue, 0.9, 1e-9);
    EXPECT_EQ(RgbaColor::fromHsb(0, 1, 1), (RgbaColor{ 1, 0, 0, 1 }));
    EXPECT_EQ(RgbaColor::fromHsb(1.0 / 3, 0, 0.5), (RgbaColor{ 0.5, 0.5, 0.5, 1 }));
}

TEST(ActiveSubagentInfo, AgentTypeFromTitle)
{
    const std::pair<const char *, const char *> cases[] = {
        { "Explore the codebase", "explorer" },
        { "Plan the TESTS", "planner" },
        { "Run the Tests", "test-runner" },
        { "Refactor", "agent" },
    };
    for (const auto &[title, type] : cases)
        EXPECT_EQ(ActiveSubagentInfo::agentTypeFromTitle(QString::fromUtf8(title)), QString::fromUtf8(type)) << title;
}

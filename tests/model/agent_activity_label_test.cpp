#include "model/agent_activity_label.h"
#include "model/agent_run_log_entry.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum AgentActivityLabel;

struct InferCase {
    const char *text;
    std::optional<AgentActivityLabel> label;
};

class InferActivityLabel : public testing::TestWithParam<InferCase>
{
};

} // namespace

TEST_P(InferActivityLabel, FirstKeywordInGroupOrderDecides)
{
    EXPECT_EQ(inferActivityLabel(QString::fromUtf8(GetParam().text)), GetParam().label) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, InferActivityLabel,
    testing::Values(InferCase{ "summarize the result", Summarizing }, InferCase{ "Final Response ready", Summarizing },
        InferCase{ "message_stop", Summarizing }, InferCase{ "result of command", Validating },
        InferCase{ "verifying the fix", Validating }, InferCase{ "APPLY_PATCH", Editing },
        InferCase{ "edit then read foo", Editing }, InferCase{ "updating files", Editing },
        InferCase{ "updating", std::nullopt }, InferCase{ "ripgrep for it", Searching },
        InferCase{ "find . -name x", Searching }, InferCase{ "read main.c", Reading },
        InferCase{ "reading main.c", std::nullopt }, InferCase{ "cat", std::nullopt },
        InferCase{ "cat notes.md", Reading }, InferCase{ "sed -n 1p x", Reading }, InferCase{ "pwd; ls", std::nullopt },
        InferCase{ "ls -la", Exploring }, InferCase{ "use the tools here", Exploring },
        InferCase{ "inspecting", Exploring }, InferCase{ "the latest", Running }, InferCase{ "Bash", Running },
        InferCase{ "run it", Running }, InferCase{ "xcodebuild", Running }, InferCase{ "thinking hard", std::nullopt },
        // Paths name places, not steps: their folders' words count for nothing, the blanks around stay.
        InferCase{ "The file /tmp/corvane-test-x/app/notes.md has been updated", std::nullopt },
        InferCase{ "/home/me/my test/build/notes.md was saved", std::nullopt },
        InferCase{ "cat src/test/notes.md", Reading }, InferCase{ "", std::nullopt }));

TEST(AgentActivityLabel, TitlesAndRawValues)
{
    QStringList titles;
    for (const AgentActivityLabel label : allCases<AgentActivityLabel>())
        titles << title(label);
    EXPECT_EQ(titles,
        (QStringList{ u"Exploring"_s, u"Searching"_s, u"Reading"_s, u"Editing"_s, u"Running"_s, u"Validating"_s,
            u"Summarizing"_s, u"Thinking"_s }));
    EXPECT_EQ(fromRawValue<AgentActivityLabel>(u"summarizing"), Summarizing);
    EXPECT_FALSE(fromRawValue<AgentActivityLabel>(u"Summarizing"));
}

TEST(AgentRunLogEntry, JsonRoundTripOmitsUnsetDetail)
{
    const AgentRunLogEntry entry{ u"log-1"_s, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC),
        AgentRunLogKind::AssistantText, u"Done."_s, std::nullopt };
    const QJsonObject json = entry.toJson(JsonDateForm::Iso8601);
    EXPECT_EQ(json.keys(), (QStringList{ u"id"_s, u"kind"_s, u"text"_s, u"timestamp"_s }));
    EXPECT_EQ(json.value("kind"_L1).toString(), u"assistantText"_s);
    EXPECT_EQ(json.value("timestamp"_L1).toString(), u"2025-03-04T05:06:07Z"_s);
    EXPECT_EQ(AgentRunLogEntry::fromJson(json, JsonDateForm::Iso8601), entry);

    AgentRunLogEntry detailed = entry;
    detailed.detailText = u"more"_s;
    EXPECT_EQ(
        AgentRunLogEntry::fromJson(detailed.toJson(JsonDateForm::SecondsSince2001), JsonDateForm::SecondsSince2001),
        detailed);
}

TEST(AgentRunLogEntry, DecodingErrors)
{
    const auto decode = [](const char *json) {
        return AgentRunLogEntry::fromJson(QJsonDocument::fromJson(json).object(), JsonDateForm::Iso8601);
    };
    const auto noText = decode(R"({"id":"a","timestamp":"2025-01-01T00:00:00Z","kind":"info"})");
    ASSERT_FALSE(noText);
    EXPECT_EQ(noText.error(), (DecodeError{ DecodeError::Kind::Missing, u"text"_s }));

    const auto numberText = decode(R"({"id":"a","timestamp":"2025-01-01T00:00:00Z","kind":"info","text":3})");
    ASSERT_FALSE(numberText);
    EXPECT_EQ(numberText.error().kind, DecodeError::Kind::WrongType);

    EXPECT_FALSE(decode(R"({"id":"a","timestamp":"yesterday","kind":"info","text":""})"));
    EXPECT_FALSE(decode(R"({"id":"a","timestamp":"2025-01-01T00:00:00","kind":"info","text":""})"))
        << "a date without a zone is not an instant";

    const auto nullDetail
        = decode(R"({"id":"a","timestamp":"2025-01-01T00:00:00Z","kind":"stderr","text":"","detailText":null})");
    ASSERT_TRUE(nullDetail);
    EXPECT_FALSE(nullDetail->detailText);
    EXPECT_EQ(nullDetail->kind, AgentRunLogKind::Stderr);

    // A kind written by a newer version keeps the entry.
    const auto future = decode(R"({"id":"a","timestamp":"2025-01-01T00:00:00Z","kind":"telemetry","text":"x"})");
    ASSERT_TRUE(future);
    EXPECT_EQ(future->kind, AgentRunLogKind::Info);
    EXPECT_EQ(future->text, u"x"_s);
}

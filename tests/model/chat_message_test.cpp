#include "model/chat_message.h"
#include "model/chat_message_presentation.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Info = ChatMessage::TaskNotificationInfo;

ChatMessage message()
{
    ChatMessage m;
    m.id = u"m1"_s;
    m.role = ChatMessage::Role::User;
    m.text = u"Fix the build"_s;
    m.timestamp = QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
    m.attachmentPaths = { u"/tmp/a.png"_s, u"/tmp/b.txt"_s };
    m.selectedSkills = { { u"skill-1"_s, u"pdf"_s, u"PDF"_s } };
    m.reasoningEffort = ClaudeEffort::High;
    return m;
}

Info withSummary(const QString &summary)
{
    return Info{ u"t1"_s, u"completed"_s, summary, {}, {}, {}, {} };
}

Info withDuration(std::optional<QString> durationMs)
{
    return Info{ u"t1"_s, u"completed"_s, {}, {}, {}, {}, std::move(durationMs) };
}

} // namespace

TEST(ChatMessage, EqualityCoversEveryField)
{
    const ChatMessage base = message();
    EXPECT_EQ(base, message());
    EXPECT_EQ(qHash(base), qHash(message()));

    ChatMessage interim = base;
    interim.isInterimNarration = true;
    EXPECT_NE(interim, base);

    ChatMessage reordered = base;
    std::swap(reordered.attachmentPaths[0], reordered.attachmentPaths[1]);
    EXPECT_NE(reordered, base);

    ChatMessage noTime = base;
    noTime.timestamp.reset();
    EXPECT_NE(noTime, base);

    ChatMessage asked = base;
    asked.displayKind = ChatMessage::PermissionRequest{ u"rm -rf build"_s, u"req-1"_s, false };
    ChatMessage answered = asked;
    std::get<ChatMessage::PermissionRequest>(answered.displayKind).resolved = true;
    EXPECT_NE(asked, answered);
    EXPECT_NE(asked, base);
}

TEST(ChatMessage, AgentRunMessagesCompareTheWholeRecord)
{
    AgentRunRecord record;
    record.id = u"r"_s;
    record.logEntries = { { u"l1"_s, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), AgentRunLogKind::Info,
        u"Started"_s, std::nullopt } };
    ChatMessage first = message();
    first.displayKind = ChatMessage::AgentRun{ record };
    ChatMessage second = first;
    EXPECT_EQ(first, second);
    ASSERT_TRUE(second.agentRun());
    EXPECT_EQ(second.agentRun(), first.agentRun()) << "copies share the record";

    std::get<ChatMessage::AgentRun>(second.displayKind).record.edit().logEntries[0].text = u"Stopped"_s;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.agentRun()->logEntries[0].text, u"Started"_s) << "editing one copy leaves the other";

    ChatMessage rebuilt = first;
    rebuilt.displayKind = ChatMessage::AgentRun{ record };
    EXPECT_EQ(rebuilt, first) << "separate records with equal content are equal";
    EXPECT_EQ(qHash(rebuilt), qHash(first));
    EXPECT_FALSE(message().agentRun());
}

TEST(TaskNotificationInfo, AgentDisplayName)
{
    const std::pair<QString, QString> cases[] = {
        { u"Agent \"explorer\" completed"_s, u"explorer"_s },
        { u"Agent \"explorer\" failed"_s, u"explorer"_s },
        { u"Agent \"explorer"_s, u"explorer"_s },
        { u"Agent \"\" completed"_s, u"Sub-agent"_s },
        { u"Agent \" completed"_s, u"Sub-agent"_s },
        { u"Task finished"_s, u"Task finished"_s },
        { u""_s, u"Sub-agent"_s },
    };
    for (const auto &[summary, name] : cases)
        EXPECT_EQ(withSummary(summary).agentDisplayName(), name) << qPrintable(summary);
}

TEST(TaskNotificationInfo, DurationText)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        { u"59999"_s, u"59s"_s },
        { u"60000"_s, u"1m 0s"_s },
        { u"125000"_s, u"2m 5s"_s },
        { u"999.9"_s, u"0s"_s },
        { u"1.2e5"_s, u"2m 0s"_s },
        { u"-5000"_s, u"-5s"_s },
        { u"+3000"_s, u"3s"_s },
        { u"abc"_s, std::nullopt },
        { u" 5000"_s, std::nullopt },
        { u"5000 "_s, std::nullopt },
        { u""_s, std::nullopt },
        { std::nullopt, std::nullopt },
        { u"inf"_s, std::nullopt },
        { u"nan"_s, std::nullopt },
        { u"1e22"_s, std::nullopt },
        { u"1e400"_s, std::nullopt },
    };
    for (const auto &[duration, text] : cases)
        EXPECT_EQ(withDuration(duration).durationText(), text) << qPrintable(duration.value_or(u"(none)"_s));
}

TEST(ChatMessagePresentation, MetadataJson)
{
    const auto empty = ChatMessagePresentationMetadata::fromJson({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, ChatMessagePresentationMetadata{});
    EXPECT_TRUE(empty->toJson().isEmpty());

    const auto decoded = ChatMessagePresentationMetadata::fromJson(
        QJsonDocument::fromJson(R"({"reasoningEffort":"xhigh","modelLabel":null,"other":1})").object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->reasoningEffort, u"xhigh"_s);
    EXPECT_FALSE(decoded->modelLabel);
    EXPECT_EQ(decoded->toJson().keys(), QStringList{ u"reasoningEffort"_s });

    EXPECT_FALSE(ChatMessagePresentationMetadata::fromJson(QJsonObject{ { "executionMode"_L1, 1 } }));
}

TEST(ChatMessagePresentation, FallbackJson)
{
    const auto decode = [](const char *json) {
        return ChatMessagePresentationFallbackMetadata::fromJson(
            QJsonDocument::fromJson(json).object(), JsonDateForm::SecondsSince2001);
    };
    EXPECT_FALSE(decode(R"({"modelLabel":"Opus 5"})"));
    EXPECT_FALSE(decode(R"({"text":null})"));
    const auto textOnly = decode(R"({"text":"hi"})");
    ASSERT_TRUE(textOnly);
    EXPECT_EQ(*textOnly, (ChatMessagePresentationFallbackMetadata{ u"hi"_s, {}, {}, {}, {} }));

    const ChatMessagePresentationFallbackMetadata full{ u"hi"_s, QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30), Qt::UTC),
        u"max"_s, u"Opus 5"_s, u"gauntlet"_s };
    const QJsonObject json = full.toJson(JsonDateForm::SecondsSince2001);
    EXPECT_EQ(json.value("timestamp"_L1), QJsonValue(90));
    EXPECT_EQ(ChatMessagePresentationFallbackMetadata::fromJson(json, JsonDateForm::SecondsSince2001), full);
}

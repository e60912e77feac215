#include "json_literal.h"
#include "ui/webtranscript/page_messages.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageMessages;

namespace {

QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

template <typename T> std::optional<T> readAs(QStringView name, const char *body)
{
    const std::optional<Message> message = read(name, json(body));
    if (!message || !std::holds_alternative<T>(*message))
        return std::nullopt;
    return std::get<T>(*message);
}

} // namespace

TEST(PageMessages, UnknownNamesAndBodiesOfTheWrongKindChangeNothing)
{
    struct Case {
        const char *name;
        const char *body;
    };
    for (const Case c : { Case{ "cvAction", R"({"action":"undo","runID":"R"})" }, Case{ "cvLightbox", "{}" },
             Case{ "cvLightbox", "null" }, Case{ "cvScrollState", R"({"isPinnedToBottom":"yes","mode":"manual"})" },
             Case{ "cvScrollState", "[]" }, Case{ "cvSiriBackdrop", R"("300")" }, Case{ "cvRenderReady", "42" },
             Case{ "cvSubagentHover", "true" }, Case{ "cvSubagentOpen", R"({"threadID":7})" },
             Case{ "cvReasoningPopover", R"("open")" }, Case{ "cvLongMessage", R"({"messageID":""})" },
             Case{ "cvLongMessage", R"({"messageID":["M"]})" }, Case{ "cvOpenLink", R"({"href":"javascript:void 0"})" },
             Case{ "cvOpenLink", R"("file:///tmp")" }, Case{ "cvPatchPainted", R"("3")" },
             Case{ "cvPatchPainted", "0" }, Case{ "cvPatchPainted", "2.5" }, Case{ "cvPatchPainted", "1e12" } })
        EXPECT_FALSE(read(QString::fromLatin1(c.name), json(c.body))) << c.name << " " << c.body;
}

TEST(PageMessages, APaintedPatchIsNamedByItsNumber)
{
    const std::optional<PatchPainted> painted = readAs<PatchPainted>(u"cvPatchPainted", "17");
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->patch, 17);
}

TEST(PageMessages, BooleansAreReadLeniently)
{
    EXPECT_EQ(readAs<Lightbox>(u"cvLightbox", R"("1")")->isOpen, true);
    EXPECT_EQ(readAs<Lightbox>(u"cvLightbox", R"("yes")")->isOpen, false);
    EXPECT_EQ(readAs<Lightbox>(u"cvLightbox", "0.5")->isOpen, true);
    const std::optional<ScrollState> bare = readAs<ScrollState>(u"cvScrollState", R"("true")");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->pinnedOnly);
    EXPECT_TRUE(bare->isPinnedToBottom);
}

TEST(PageMessages, ScrollStateKeepsARestorablePosition)
{
    const std::optional<ScrollState> manual = readAs<ScrollState>(u"cvScrollState",
        R"({"isPinnedToBottom":false,"isLatestMessageVisible":false,"mode":"manual","scrollTop":812.5,
            "anchorMessageID":"","visibleAnchorMessageID":"","visibleAnchorOffset":-4,"protectedScrollTop":null})");
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->persisted, ScrollState::Persisted::Replace);
    EXPECT_EQ(manual->isLatestMessageVisible, false);
    EXPECT_EQ(manual->state, (PersistedWebScrollState{ u"manual"_s, 812.5, std::nullopt, std::nullopt, u""_s, -4.0 }))
        << "an empty anchor is none, an empty visible anchor is kept";

    const std::optional<ScrollState> atEnd = readAs<ScrollState>(u"cvScrollState",
        R"({"isPinnedToBottom":false,"mode":"reading-locked","scrollTop":705,"protectedScrollTop":705,"atEnd":true})");
    ASSERT_TRUE(atEnd);
    EXPECT_TRUE(atEnd->state.atEnd);
    EXPECT_EQ(atEnd->state.toJson().value(u"atEnd"_s), QJsonValue(true)) << "the next page learns the end was in view";
    EXPECT_FALSE(manual->state.toJson().contains(u"atEnd"_s));

    EXPECT_EQ(readAs<ScrollState>(u"cvScrollState", R"({"isPinnedToBottom":true,"mode":"bottom-follow","scrollTop":3})")
                  ->persisted,
        ScrollState::Persisted::Clear);
    EXPECT_EQ(readAs<ScrollState>(u"cvScrollState", R"({"isPinnedToBottom":true,"mode":"manual"})")->persisted,
        ScrollState::Persisted::Clear);
}

TEST(PageMessages, BrokenHoverAndPillReportsCloseTheirCards)
{
    const std::optional<SubagentHover> hover = readAs<SubagentHover>(u"cvSubagentHover",
        R"({"isHovering":true,"nickname":"Scout","agentType":"","modelDisplayName":"Opus","color":"#0A84FF",
            "anchorX":10,"anchorY":20})");
    ASSERT_TRUE(hover && hover->payload);
    EXPECT_EQ(
        *hover->payload, (SubagentHoverPayload{ u"Scout"_s, u""_s, u"Opus"_s, std::nullopt, u"#0A84FF"_s, 10, 20 }));
    const std::optional<SubagentHover> noColor = readAs<SubagentHover>(
        u"cvSubagentHover", R"({"isHovering":true,"nickname":"Scout","anchorX":1,"anchorY":2})");
    ASSERT_TRUE(noColor);
    EXPECT_FALSE(noColor->payload);

    const std::optional<ReasoningPopover> pill = readAs<ReasoningPopover>(
        u"cvReasoningPopover", R"({"isPresented":true,"runID":"R","anchorX":5,"anchorY":6})");
    ASSERT_TRUE(pill && pill->payload);
    EXPECT_EQ(*pill->payload, (RunPillPayload{ u"R"_s, 5, 6 }));
    const std::optional<ChangesPopover> emptyRun
        = readAs<ChangesPopover>(u"cvChangesPopover", R"({"isPresented":true,"runID":"","anchorX":5,"anchorY":6})");
    ASSERT_TRUE(emptyRun);
    EXPECT_FALSE(emptyRun->payload);
    EXPECT_EQ(readAs<SubagentOpen>(u"cvSubagentOpen", R"({"threadID":""})")->threadID, u""_s);
}

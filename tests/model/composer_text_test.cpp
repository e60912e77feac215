#include "model/composer_button_state.h"
#include "model/composer_text.h"
#include "model/plain_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString token(ComposerText::skillToken);

struct QueryCase {
    const char *name;
    QString text;
    qsizetype caret;
    std::optional<ComposerText::SkillQuery> expected;
};

class SkillQueries : public testing::TestWithParam<QueryCase>
{
};

} // namespace

TEST_P(SkillQueries, FindsTheSlashWordAtTheCaret)
{
    const QueryCase &c = GetParam();
    const auto found = ComposerText::skillQueryAt(c.text, c.caret);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
        EXPECT_EQ(found->range, c.expected->range);
        EXPECT_EQ(found->query, c.expected->query);
    }
}

INSTANTIATE_TEST_SUITE_P(ComposerText, SkillQueries,
    testing::Values(QueryCase{ "WordAtTheEnd", u"use /rev"_s, 8, ComposerText::SkillQuery{ { 4, 4 }, u"rev"_s } },
        // The range covers the whole word, the query only what lies before the caret.
        QueryCase{ "CaretInsideTheWord", u"/rev now"_s, 3, ComposerText::SkillQuery{ { 0, 4 }, u"re"_s } },
        QueryCase{ "SlashAlone", u"a /"_s, 3, ComposerText::SkillQuery{ { 2, 1 }, QString() } },
        QueryCase{ "PathIsNoQuery", u"/usr/bin"_s, 8, std::nullopt },
        QueryCase{ "SlashInsideAWord", u"a/b"_s, 3, std::nullopt },
        QueryCase{ "CaretAfterASpace", u"/rev "_s, 5, std::nullopt },
        QueryCase{ "NewlineEndsTheWord", u"x\n/ab"_s, 5, ComposerText::SkillQuery{ { 2, 3 }, u"ab"_s } },
        // Surrogates end a word: an emoji before the slash is not part of it.
        QueryCase{ "EmojiBeforeTheSlash", u"\U0001F600/go"_s, 5, ComposerText::SkillQuery{ { 2, 3 }, u"go"_s } },
        QueryCase{ "CaretBeyondTheText", u"/x"_s, 40, ComposerText::SkillQuery{ { 0, 2 }, u"x"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ComposerText, CaretKeepsItsPlaceAcrossAReplacement)
{
    struct Case {
        QString before;
        QString after;
        qsizetype caret;
        qsizetype expected;
    };
    const Case cases[] = {
        // The query "/tes" becomes a token: a caret behind it lands behind the token.
        { u"write /tes now"_s, u"write "_s + token + u" now"_s, 10, 7 },
        { u"write /tes now"_s, u"write "_s + token + u" now"_s, 3, 3 }, // in the common prefix
        { u"write /tes now"_s, u"write "_s + token + u" now"_s, 13, 10 }, // in the common suffix
        { u"same"_s, u"same"_s, 2, 2 },
        { u"abc"_s, QString(), 3, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComposerText::adjustedCaretLocation(c.before, c.after, c.caret), c.expected)
            << c.before.toStdString();
}

TEST(ComposerText, TokensAndBlankText)
{
    EXPECT_EQ(ComposerText::messageText(u"  "_s + token + u"fix it\n"_s + token), u"fix it"_s);
    EXPECT_TRUE(PlainText::isBlank(u" \n\t"_s));
    EXPECT_FALSE(PlainText::isBlank(token)); // a token alone is content
    EXPECT_EQ(ComposerText::tokensBefore(token + u"a"_s + token + u"b"_s, 3), 2);
    EXPECT_EQ(ComposerText::tokensBefore(token, 10), 1);
    EXPECT_EQ(ComposerText::skillSignature({}), QString());
    EXPECT_EQ(ComposerText::skillSignature({ u"a"_s, u"b"_s }), u"a\u001Fb"_s);
}

TEST(ComposerText, HighlightWrapsAtEitherEnd)
{
    EXPECT_EQ(ComposerText::steppedHighlight(2, 3, 1), 0);
    EXPECT_EQ(ComposerText::steppedHighlight(0, 3, -1), 2);
    EXPECT_EQ(ComposerText::steppedHighlight(7, 3, -1), 1); // an old highlight is clamped first
    EXPECT_EQ(ComposerText::steppedHighlight(0, 0, 1), 0);
    EXPECT_EQ(ComposerText::clampedHighlight(2, 1), 0);
}

TEST(ComposerText, Placeholder)
{
    EXPECT_EQ(ComposerText::placeholderText(false, AIProvider::KimiModal, false),
        u"Message this Kimi K3 Modal thread\u2026"_s);
    EXPECT_EQ(ComposerText::placeholderText(false, AIProvider::Codex, true), u"Start a new Codex thread\u2026"_s);
    EXPECT_EQ(ComposerText::placeholderText(true, AIProvider::Claude, true), u"Give the Gauntlet a goal\u2026"_s);
}

// What the circular button and Enter do, and how the button reads, in every state.
TEST(ComposerButtonState, DecisionTable)
{
    using Action = ComposerButtonState::Action;
    struct Case {
        const char *name;
        ComposerButtonState::Inputs inputs;
        bool disabled;
        const char *title;
        bool showsStop;
        Action button;
        Action enter;
    };
    const Case cases[] = {
        { "IdleWithText", { false, false, true, u"hello"_s }, false, "Send (Enter)", false, Action::Send,
            Action::Send },
        { "IdleBlank", { false, false, true, u"  \n"_s }, true, "Send (Enter)", false, Action::Send, Action::Send },
        { "IdleSignedOut", { false, false, false, u"hello"_s }, true, "Send (Enter)", false, Action::Send,
            Action::Send },
        { "IdleOnlyAToken", { false, false, true, token }, false, "Send (Enter)", false, Action::Send, Action::Send },
        { "RunningWithText", { true, true, true, u"also this"_s }, false, "Steer response", false, Action::Steer,
            Action::Steer },
        // Enter never stops a run: it steers, which does nothing without text.
        { "RunningEmpty", { true, true, true, QString() }, false, "Stop response", true, Action::Stop, Action::Steer },
        { "RunningElsewhere", { true, false, true, QString() }, true, "Stop response", true, Action::Stop,
            Action::Steer },
    };
    for (const Case &c : cases) {
        const ComposerButtonState state = ComposerButtonState::evaluate(c.inputs);
        EXPECT_EQ(state.isDisabled, c.disabled) << c.name;
        EXPECT_EQ(state.title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(state.showsStopButton, c.showsStop) << c.name;
        EXPECT_EQ(state.buttonAction, c.button) << c.name;
        EXPECT_EQ(state.enterAction, c.enter) << c.name;
    }
}

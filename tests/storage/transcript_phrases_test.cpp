#include "model/prompt_literals.h"
#include "storage/transcript_phrases.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

struct PhraseCase {
    QString text;
    bool recognised;
};

void expectRecognised(bool (*recogniser)(const QString &), std::initializer_list<PhraseCase> cases)
{
    for (const PhraseCase &c : cases)
        EXPECT_EQ(recogniser(c.text), c.recognised) << c.text.toStdString();
}

// What the relay prompt writer sends for an agent id and a message.
QString relayPrompt(const QString &agentID, const QString &message)
{
    return PromptLiterals::subagentRelayOpen + u'\n' + PromptLiterals::relayAgentIdOpen + agentID
        + PromptLiterals::relayAgentIdClose + u'\n' + PromptLiterals::relayUserMessageOpen + u'\n' + message + u'\n'
        + PromptLiterals::relayUserMessageClose + u'\n' + PromptLiterals::subagentRelayClose
        + PromptLiterals::subagentRelayInstruction;
}

} // namespace

TEST(TranscriptPhrases, InterruptionMarker)
{
    expectRecognised(isInterruptionMarker,
        {
            { u"[Request interrupted by user]"_s, true },
            { u"  [Request interrupted by user for tool use]\n"_s, true },
            { u"[Request interrupted by user]\nand more"_s, false },
            { u"[Request interrupted by user"_s, false },
            { u"Request interrupted by user]"_s, false },
            { QString(), false },
        });
}

TEST(TranscriptPhrases, RelayTargetAgentID)
{
    EXPECT_EQ(relayTargetAgentID(relayPrompt(u"a1b2"_s, u"hello"_s)), u"a1b2"_s);
    EXPECT_EQ(relayTargetAgentID(u"  <corvane-subagent-relay><agent-id>  x y </agent-id>"_s), u"x y"_s);
    EXPECT_FALSE(relayTargetAgentID(relayPrompt(u"   "_s, u"hello"_s)));
    EXPECT_FALSE(relayTargetAgentID(u"<agent-id>a1</agent-id>"_s)) << "no relay block";
    EXPECT_FALSE(relayTargetAgentID(u"<corvane-subagent-relay></agent-id>a1<agent-id>"_s));
    EXPECT_FALSE(relayTargetAgentID(u"<corvane-subagent-relay><agent-id>a1"_s));
}

TEST(TranscriptPhrases, RelayAcknowledgement)
{
    expectRecognised(isRelayAcknowledgement,
        {
            { u"Message sent. I\u2019ll be notified when the agent responds."_s, true },
            { u"MESSAGE SENT. YOU\u2019LL BE NOTIFIED WHEN THE AGENT RESPONDS."_s, true },
            { u"Message sent. I'll be notified when the agent responds."_s, true },
            { u"Message relayed."_s, true },
            { u"I used SendMessage and forwarded your request."_s, true },
            { u"I tried send message but it failed."_s, false },
            { u"Send message failed; I'll be notified when it completes."_s, true },
            { u"Here is the plan for the refactoring."_s, false },
            { u"Message relayed. "_s + QString(250, u'x'), false },
            { QString(), false },
        });
}

TEST(TranscriptPhrases, RelayedAgentResponse)
{
    expectRecognised(isRelayedAgentResponse,
        {
            { u"  THE SUBAGENT REPLIED: done"_s, true },
            { u"Agent response: ok"_s, true },
            { u"As requested, the subagent replied: done"_s, false },
            { QString(), false },
        });
}

TEST(TranscriptPhrases, ApprovalRequest)
{
    const QString sentence = PromptLiterals::approvalRequiredSentence;
    expectRecognised(isApprovalRequestText,
        {
            { u"I stopped. "_s + sentence + u"\nCommand: rm -rf build"_s, true },
            { u"THIS ACTION REQUIRES YOUR APPROVAL"_s, true },
            { u"The path is outside the allowed directories."_s, true },
            { u"Please approve the change."_s, true },
            { u"All tests pass."_s, false },
        });
}

TEST(TranscriptPhrases, ClarificationAnswer)
{
    // Both forms the clarification writer produces, with a header and without.
    const QString withHeader = PromptLiterals::clarificationAnswerWithHeaderOpen + u"Scope"_s
        + PromptLiterals::clarificationAnswerWithHeaderClose + u"Which files?"_s + PromptLiterals::clarificationMyAnswer
        + u"all"_s;
    const QString plain = PromptLiterals::clarificationAnswerPlain + u"Which files?"_s
        + PromptLiterals::clarificationMyAnswer + u"all"_s;
    expectRecognised(isClarificationAnswer,
        {
            { withHeader, true },
            { plain, true },
            { u"  clarification\n  ANSWER:\tx\n\nmy   answer: y"_s, true },
            { u"Clarification answer: no answer line"_s, false },
            { u"My answer: x, clarification answer"_s, false },
            { QString(), false },
        });
}

TEST(TranscriptPhrases, NormalizedMessageKeyIgnoresSpacingAndCase)
{
    EXPECT_EQ(normalizedMessageKey(u"  Fix\nthe   Build "_s), normalizedMessageKey(u"fix the build"_s));
    EXPECT_EQ(normalizedMessageKey(u"Fix\nthe   Build"_s), u"fix the build"_s);
    EXPECT_EQ(normalizedMessageKey(QString()), QString());
}

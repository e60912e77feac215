#include "runs/run_prompt.h"
#include "runs_test_support.h"
#include "storage/transcript_phrases.h"
#include "storage/user_message_cleanup.h"
#include "test_environment.h"

using namespace Qt::StringLiterals;
using namespace RunPrompt;

namespace {

QString skillFile(const QString &name, const QByteArray &content)
{
    return TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/skills/"_s + name + u"/SKILL.md"_s, content);
}

SkillLibraryItem skill(const QString &name, std::optional<QString> markdown, std::optional<QString> folder = {},
    SkillSource source = SkillSource::Personal)
{
    return { .id = name,
        .slug = name.toLower(),
        .displayName = name,
        .markdownPath = std::move(markdown),
        .directoryPath = std::move(folder),
        .source = source };
}

} // namespace

TEST(RunPrompt, TextAloneIsSentByteForByte)
{
    const QString text = u"  fix the parser\n\n"_s;
    EXPECT_EQ(composeUserPrompt(text, {}, {}), text);
    EXPECT_EQ(composeUserPrompt(text, {}, { skill(u"Missing"_s, u"/no/such/SKILL.md"_s) }), text);
    EXPECT_EQ(composeUserPrompt(u"look"_s, { u"/w/a.png"_s, u"/w/b c.txt"_s }, {}),
        u"look\n\nAttached files:\n/w/a.png\n/w/b c.txt"_s);
}

TEST(RunPrompt, SkillsPrecedeTheRequestWithItsAttachments)
{
    const QString markdown = skillFile(u"review"_s, "\n  Review every change.\n\n");
    const QString prompt = composeUserPrompt(u"check it"_s, { u"/w/x.cpp"_s },
        { skill(u"Broken"_s, u"/no/such/SKILL.md"_s),
            skill(u"Review"_s, markdown, u"/skills/review"_s, SkillSource::Curated) });
    EXPECT_EQ(prompt,
        u"Use these selected skills for this request: Broken, Review.\n"
        "Follow each SKILL.md instruction exactly when relevant.\n\n"
        "Skill: Review\nSource: OpenAI Curated\nPath: /skills/review\nInstructions:\nReview every change."
        "\n\nUser request:\ncheck it\n\nAttached files:\n/w/x.cpp"_s);
}

TEST(RunPrompt, SkillBlockNeedsReadableInstructions)
{
    EXPECT_FALSE(skillInstructionBlock(skill(u"None"_s, std::nullopt)));
    EXPECT_FALSE(skillInstructionBlock(skill(u"Blank"_s, skillFile(u"blank"_s, " \n\t\n"))));
    EXPECT_FALSE(skillInstructionBlock(skill(u"Latin-1"_s, skillFile(u"latin"_s, "caf\xe9 au lait"))));
    const QString markdown = skillFile(u"plain"_s, "Do it.");
    EXPECT_EQ(skillInstructionBlock(skill(u"Plain"_s, markdown, std::nullopt, SkillSource::LocalBridge)),
        u"Skill: Plain\nSource: Local Bridge\nPath: "_s + markdown + u"\nInstructions:\nDo it."_s);
}

TEST(RunPrompt, InstructionsAreCutAtTwelveThousandCharacters)
{
    // Each character is two code units (e and a combining accent): the limit counts characters.
    const QString character = u"e\u0301"_s;
    const QString exact = character.repeated(12000);
    const auto whole = skillInstructionBlock(skill(u"Exact"_s, skillFile(u"exact"_s, exact.toUtf8()), u"/s"_s));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->endsWith(u"Instructions:\n"_s + exact));

    const auto cut = skillInstructionBlock(skill(u"Long"_s, skillFile(u"long"_s, (exact + u"x"_s).toUtf8()), u"/s"_s));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->endsWith(u"Instructions:\n"_s + exact + u"\n\n(Truncated to 12000 characters.)"_s));
}

TEST(RunPrompt, RelayWrapsTheTrimmedMessageForTheSubagent)
{
    EXPECT_EQ(subagentRelayPrompt(u"   "_s, u"  hello  "_s), u"  hello  "_s);
    EXPECT_EQ(subagentRelayPrompt(u"agent-1"_s, u" \n "_s), u" \n "_s);
    EXPECT_EQ(subagentRelayPrompt(u" agent-1 "_s, u"  go on \n"_s),
        u"<corvane-subagent-relay>\n<agent-id>agent-1</agent-id>\n<user-message>\ngo on\n</user-message>\n"
        "</corvane-subagent-relay>\n\nImmediately call SendMessage (use ToolSearch for \"select:SendMessage\" only if "
        "SendMessage is not yet loaded) to relay the exact <user-message> to agent <agent-id>. Do not respond on "
        "behalf of the subagent."_s);
}

// The parts of a send: the skills' prompt, after the Gauntlet block when asked, goes into the
// hand-off when there is one, else to the subagent when the target is not blank.
TEST(RunPrompt, ComposedPromptPutsTheSkillsPromptInsideGauntletHandoffOrRelay)
{
    const QList<SkillLibraryItem> skills{ skill(u"Plain"_s, skillFile(u"plain"_s, "Do it.")) };
    const QString user = composeUserPrompt(u"go"_s, { u"/w/a.txt"_s }, skills);
    ASSERT_TRUE(user.contains(u"Do it."_s));
    const QString gauntlet = gauntletInstructionBlock() + user;
    const PromptParts::Handoff handoff{ u"thread-1"_s, AIProvider::Codex, u"User: before"_s };
    const struct {
        const char *name;
        bool gauntlet;
        std::optional<PromptParts::Handoff> handoff;
        std::optional<QString> relayTarget;
        QString expected;
    } cases[] = {
        { "Plain", false, std::nullopt, std::nullopt, user },
        { "Gauntlet", true, std::nullopt, std::nullopt, gauntlet },
        { "Handoff", true, handoff, u"agent-1"_s,
            providerHandoffPrompt(u"thread-1"_s, AIProvider::Codex, u"User: before"_s, gauntlet) },
        { "Relay", false, std::nullopt, u"agent-1"_s, subagentRelayPrompt(u"agent-1"_s, user) },
        { "BlankRelay", false, std::nullopt, u""_s, user },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(composePrompt({ .text = u"go"_s,
                      .attachmentPaths = { u"/w/a.txt"_s },
                      .skills = skills,
                      .gauntlet = test.gauntlet,
                      .handoff = test.handoff,
                      .relayTarget = test.relayTarget }),
            test.expected);
    }
}

TEST(RunPrompt, AppendedSystemPromptAddsTheApprovalInstructionWhereTheBridgeAsks)
{
    const QString instruction = approvalInstruction();
    EXPECT_EQ(instruction.size(), 467);
    EXPECT_TRUE(instruction.contains(u"\nInclude this exact sentence: \"This action requires your approval.\"\n"_s));
    EXPECT_TRUE(instruction.contains(u"\nInclude one line exactly in this format: \"Command: <exact command>\".\n"_s));
    EXPECT_FALSE(instruction.endsWith(u'\n'));

    const QString base = u"BASE"_s;
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::Ask, base), instruction + u"\n\nBASE"_s);
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::Auto, base), instruction + u"\n\nBASE"_s);
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::Plan, base), base);
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::FullAccess, base), base);
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::Ask, std::nullopt), instruction);
    EXPECT_EQ(approvalInstructionText(ToolPermissionMode::Plan, std::nullopt), std::nullopt);
}

TEST(RunPrompt, ClarificationAnswerQuotesTheFirstQuestion)
{
    const PlanUserQuestion scoped{ u" Which files? "_s, u" Scope "_s, {}, false };
    const PlanUserQuestion plain{ u"Go ahead?"_s, u"  "_s, {}, false };
    EXPECT_EQ(clarificationAnswerText({}, u" both "_s), u" both "_s);
    EXPECT_EQ(clarificationAnswerText({ scoped, plain }, u" both "_s),
        u"Clarification answer (Scope):\nWhich files?\n\nMy answer:  both "_s);
    EXPECT_EQ(clarificationAnswerText({ plain }, u"yes"_s), u"Clarification answer:\nGo ahead?\n\nMy answer: yes"_s);
}

TEST(RunPrompt, QuestionSetSignatureIgnoresCaseAndSurroundingBlanks)
{
    const PlanUserInputRequest request{ u"t1"_s,
        { { u"Which files?"_s, u"Scope"_s, { { u"A"_s, u"first"_s }, { u"B"_s, {} } }, false },
            { u"Why?"_s, u""_s, {}, true } } };
    const PlanUserInputRequest spelledOtherwise{ u"t2"_s,
        { { u" which FILES? "_s, u"scope "_s, { { u" a"_s, u"other"_s }, { u"b "_s, {} } }, true },
            { u"WHY?"_s, u" "_s, {}, false } } };
    EXPECT_EQ(planQuestionsSignature(request), u"scope||which files?||a|b###||why?||"_s);
    EXPECT_EQ(planQuestionsSignature(spelledOtherwise), planQuestionsSignature(request));
    EXPECT_EQ(planQuestionsSignature({ u"t3"_s, {} }), u""_s);
}

// What the prompt writer puts in, the transcript readers take out again.
TEST(RunPrompt, TranscriptReadersRecoverWhatThePromptCarries)
{
    const QString markdown = skillFile(u"tidy"_s, "---\nname: tidy-up\n---\nTidy.");
    const QString prompt = composeUserPrompt(u"clean the repo"_s, { u"/w/notes.md"_s },
        { skill(u"Tidy Up"_s, markdown, u"/skills/tidy"_s), skill(u"Ghost"_s, std::nullopt) });

    const QString shown = ClaudeStorageService::userMessageDisplayText(prompt);
    const auto split = ClaudeStorageService::splitAttachedFiles(shown);
    EXPECT_EQ(split.body, u"clean the repo"_s);
    EXPECT_EQ(split.paths, QStringList{ u"/w/notes.md"_s });
    EXPECT_EQ(ClaudeStorageService::selectedSkillNames(prompt), QStringList({ u"Tidy Up"_s, u"Ghost"_s }));

    EXPECT_EQ(ClaudeStorageService::relayTargetAgentID(subagentRelayPrompt(u"agent-7"_s, prompt)), u"agent-7"_s);
    const QString answer = clarificationAnswerText({ { u"Which one?"_s, u"Pick"_s, {}, false } }, u"the first"_s);
    EXPECT_TRUE(ClaudeStorageService::isClarificationAnswer(ClaudeStorageService::userMessageDisplayText(answer)));
}

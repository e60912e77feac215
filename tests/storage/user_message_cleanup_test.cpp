#include "model/prompt_literals.h"
#include "storage/user_message_cleanup.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;
namespace Literals = PromptLiterals;

namespace {

struct Skill {
    QString displayName;
    QString instructions;
};

// A prompt as the prompt writer builds it: skills preamble, skill blocks, the request and its
// attachment list.
QString composedPrompt(const QString &text, const QStringList &attachments, const QList<Skill> &skills)
{
    QString request = text;
    if (!attachments.isEmpty())
        request += Literals::attachedFilesHeader + attachments.join(u'\n');
    if (skills.isEmpty())
        return request;
    QStringList names;
    QStringList blocks;
    for (const Skill &skill : skills) {
        names.append(skill.displayName);
        blocks.append(Literals::skillBlockName + skill.displayName + Literals::skillBlockSource + u"Personal"_s
            + Literals::skillBlockPath + u"/home/dev/.claude/skills/x"_s + Literals::skillBlockInstructions
            + skill.instructions);
    }
    return Literals::selectedSkillsLead + names.join(Literals::selectedSkillNameSeparator)
        + Literals::selectedSkillsInstruction + blocks.join(Literals::skillBlockSeparator) + Literals::userRequestHeader
        + request;
}

QString gauntletPrompt(const QString &goal)
{
    return Literals::gauntletOpen + u"\nBuild, critique, improve.\n"_s + Literals::gauntletClose
        + Literals::gauntletGoalHeader + goal;
}

QString handoffPrompt(const QString &message)
{
    return Literals::handoffOpen + Literals::handoffSourceThreadOpen + u"T1"_s + Literals::handoffSourceThreadClose
        + u"Conversation so far:\nUser: hi\n"_s + Literals::handoffClose + u"\n\n"_s + message;
}

struct DisplayCase {
    const char *name;
    QString stored;
    QString display;
};

class DisplayText : public testing::TestWithParam<DisplayCase>
{
};

} // namespace

TEST_P(DisplayText, ShowsWhatTheUserTyped)
{
    EXPECT_EQ(userMessageDisplayText(GetParam().stored), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(UserMessageCleanup, DisplayText,
    testing::Values(DisplayCase{ "Plain", u"  fix the build \n"_s, u"fix the build"_s },
        DisplayCase{ "Empty", QString(), QString() },
        DisplayCase{ "SkillsPreamble",
            composedPrompt(u"fix the build"_s, {}, { { u"Alpha"_s, u"---\nname: alpha-tool\n---\nDo it."_s } }),
            u"fix the build"_s },
        DisplayCase{ "SkillsPreambleKeepsAttachmentList",
            composedPrompt(u"fix"_s, { u"/a.png"_s }, { { u"Alpha"_s, u"Do it."_s } }),
            u"fix"_s + Literals::attachedFilesHeader + u"/a.png"_s },
        DisplayCase{ "RequestMarkerInAnyCase",
            u"use these selected skills for this request: A.\nuser REQUEST:\n  do it  "_s, u"do it"_s },
        DisplayCase{ "LegacyPermissionPreamble", u"Permission handling requirement: ask.\n\nUser request:\nrun it"_s,
            u"run it"_s },
        DisplayCase{ "PreambleWithEmptyRequestStays",
            u"Use these selected skills for this request: A.\nUser request:\n"_s,
            u"Use these selected skills for this request: A.\nUser request:"_s },
        DisplayCase{ "Gauntlet", gauntletPrompt(u"ship the feature"_s), u"ship the feature"_s },
        DisplayCase{ "GauntletWithoutGoalHeaderStays",
            Literals::gauntletOpen + u"\nrules\n"_s + Literals::gauntletClose + u"\n\nGoal: x"_s,
            Literals::gauntletOpen + u"\nrules\n"_s + Literals::gauntletClose + u"\n\nGoal: x"_s },
        DisplayCase{ "Handoff", handoffPrompt(u"and now the tests"_s), u"and now the tests"_s },
        DisplayCase{ "HandoffWithNothingAfterStays", handoffPrompt(QString()), handoffPrompt(QString()).trimmed() },
        DisplayCase{ "HandoffAroundGauntlet", handoffPrompt(gauntletPrompt(u"goal"_s)), u"goal"_s },
        DisplayCase{ "IdeContext",
            u"# Context from my IDE setup:\n\n## Open tabs:\n- a.cpp\n\n## My request for Codex:\nrefactor <image "
            u"name=x>data</image> it\n"_s,
            u"refactor  it"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserMessageCleanup, InjectedContextMessages)
{
    EXPECT_TRUE(isInjectedContextMessage(u"\n\n<environment_context>\n<cwd>/x</cwd>"_s));
    EXPECT_TRUE(isInjectedContextMessage(u"<permissions instructions>..."_s));
    EXPECT_TRUE(isInjectedContextMessage(u"<skill>\nbody"_s));
    EXPECT_TRUE(
        isInjectedContextMessage(u"<turn_aborted>\nThe user interrupted the previous turn.\n</turn_aborted>"_s));
    EXPECT_FALSE(isInjectedContextMessage(u"<permissions_instructions>"_s));
    EXPECT_FALSE(isInjectedContextMessage(u"see <environment_context>"_s));
}

TEST(UserMessageCleanup, SplitAttachedFiles)
{
    const auto split
        = splitAttachedFiles(u"look here  "_s + Literals::attachedFilesHeader + u" /a.png \n\n/b c.txt\n"_s);
    EXPECT_EQ(split.body, u"look here  "_s);
    EXPECT_EQ(split.paths, (QStringList{ u"/a.png"_s, u"/b c.txt"_s }));

    const QString inline_ = u"Attached files:\n/a.png"_s;
    EXPECT_EQ(splitAttachedFiles(inline_), (AttachedFilesSplit{ inline_, {} }));
    EXPECT_EQ(splitAttachedFiles(QString()), AttachedFilesSplit{});
}

TEST(UserMessageCleanup, SelectedSkillNamesFromThePreamble)
{
    const QString prompt
        = composedPrompt(u"x"_s, {}, { { u"Alpha"_s, u"a"_s }, { u" alpha "_s, u"b"_s }, { u"Beta"_s, u"c"_s } });
    EXPECT_EQ(selectedSkillNames(prompt), (QStringList{ u"Alpha"_s, u"Beta"_s }));
    EXPECT_EQ(selectedSkillNames(u"no preamble\nSkill: Alpha"_s), QStringList());
}

TEST(UserMessageCleanup, SelectedSkillNamesFallBackToSkillLines)
{
    const QString prompt
        = u"Use these selected skills for this request: .\nskill: One\n  SKILL:  Two \nSkill:\nSkills: no"_s;
    EXPECT_EQ(selectedSkillNames(prompt), (QStringList{ u"One"_s, u"Two"_s }));
}

TEST(UserMessageCleanup, SkillSlugsComeFromTheFirstNameLineOfEachBlock)
{
    const QString prompt = composedPrompt(u"x"_s, { u"/p"_s },
        { { u"Alpha Tool"_s, u"---\nName: Alpha_Tool v2\nname: ignored\n---"_s },
            { u"Beta"_s, u"no front matter"_s } });
    const QHash<QString, QString> slugs = skillSlugsByName(prompt + u"\nname: after the request"_s);
    EXPECT_EQ(slugs, (QHash<QString, QString>{ { u"alpha tool"_s, u"alpha-tool-v2"_s } }));
}

TEST(UserMessageCleanup, SkillSlug)
{
    EXPECT_EQ(skillSlug(u"  My Skill: Pro "_s), u"my-skill-pro"_s);
    EXPECT_EQ(skillSlug(u"--a__b--"_s), u"a-b"_s);
    EXPECT_EQ(skillSlug(u"\u00e9\u00e8"_s), QString());
}

TEST(UserMessageCleanup, StripGauntletWrapper)
{
    EXPECT_EQ(stripGauntletWrapper(gauntletPrompt(u"  goal  "_s)), u"goal"_s);
    EXPECT_EQ(stripGauntletWrapper(Literals::gauntletOpen + u"x\n\nuser GOAL: g"_s),
        Literals::gauntletOpen + u"x\n\nuser GOAL: g"_s)
        << "no closing tag";
    EXPECT_EQ(
        stripGauntletWrapper(u"</corvane-gauntlet-loop>\nUser goal: g"_s), u"</corvane-gauntlet-loop>\nUser goal: g"_s)
        << "no opening tag";
    EXPECT_EQ(stripGauntletWrapper(Literals::gauntletOpen + Literals::gauntletClose + u"\nuser goal:"_s), QString());
}

TEST(UserMessageCleanup, TranscriptSelectedSkills)
{
    using Skill_ = ChatMessage::SelectedSkill;
    const QString prompt = composedPrompt(u"fix the build"_s, { u"/a.png"_s, u"/b.txt"_s },
        { { u"Alpha"_s, u"---\nname: alpha-tool\n---\nUse it."_s }, { u"Beta"_s, u"No front matter."_s } });
    EXPECT_EQ(transcriptSelectedSkills(prompt),
        (QList<Skill_>{ { u"transcript-selected-skill-alpha-tool"_s, u"alpha-tool"_s, u"Alpha"_s },
            { u"transcript-selected-skill-beta"_s, u"beta"_s, u"Beta"_s } }));
    EXPECT_EQ(userMessageDisplayText(prompt), u"fix the build"_s + Literals::attachedFilesHeader + u"/a.png\n/b.txt"_s);
    EXPECT_EQ(splitAttachedFiles(userMessageDisplayText(prompt)).paths, (QStringList{ u"/a.png"_s, u"/b.txt"_s }));

    // Equal slugs get the position appended; a name without letters or digits gets one from its
    // position.
    EXPECT_EQ(
        transcriptSelectedSkills(u"Use these selected skills for this request: A B, A-B, ***.\nUser request:\nx"_s),
        (QList<Skill_>{ { u"transcript-selected-skill-a-b"_s, u"a-b"_s, u"A B"_s },
            { u"transcript-selected-skill-a-b-1"_s, u"a-b"_s, u"A-B"_s },
            { u"transcript-selected-skill-skill-2"_s, u"skill-2"_s, u"***"_s } }));
    EXPECT_EQ(transcriptSelectedSkills(u"fix it\nSkill: Alpha"_s), QList<Skill_>());
    EXPECT_EQ(transcriptSelectedSkills(QString()), QList<Skill_>());
}

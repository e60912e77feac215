#include "runs/run_failure_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RunFailureText;

TEST(RunFailureText, RecognisesApprovalWordingInAnyLetterCase)
{
    EXPECT_TRUE(mentionsApprovalNeeded(u"This NEEDS YOUR APPROVAL first."_s));
    EXPECT_TRUE(mentionsApprovalNeeded(u"Approve It When Prompted"_s));
    EXPECT_TRUE(mentionsApprovalNeeded(u"I can't access that path from here."_s));
    EXPECT_FALSE(mentionsApprovalNeeded(u"This requires approval."_s)) << "not a phrase on its own";
    EXPECT_FALSE(mentionsApprovalNeeded(u"I can\u2019t access that path from here."_s)) << "typographic apostrophe";
    EXPECT_FALSE(mentionsApprovalNeeded(QString()));
    EXPECT_FALSE(mentionsApprovalNeeded(u"cat: /etc/shadow: Permission denied\nThe file is not readable."_s))
        << "an error of the system is no approval question";
    EXPECT_FALSE(mentionsApprovalNeeded(u"EACCES: could not open the socket, check your permission settings."_s))
        << "an ordinary error that names the settings asks for nothing";
    EXPECT_TRUE(mentionsApprovalNeeded(u"The write was blocked by permission settings."_s));
}

TEST(RunFailureText, TakesTheCommandOfTheFirstCommandLine)
{
    const struct {
        QString text;
        std::optional<QString> command;
    } cases[] = {
        { u"Blocked.\nCOMMAND:  'ls -la'"_s, u"ls -la"_s },
        { u"Blocked.\r\ncommand: `ls -la`\r\n"_s, u"ls -la"_s },
        { u"command:\ncommand: ' \" '\ncommand: make test"_s, u"make test"_s },
        { u"Run this command: ls"_s, std::nullopt },
        { u"command: echo 'word'"_s, u"echo 'word"_s },
        { u"first\u2028command: pwd"_s, u"pwd"_s },
        { u"no command here"_s, std::nullopt },
    };
    for (const auto &test : cases)
        EXPECT_EQ(approvalCommandLine(test.text), test.command) << test.text.toStdString();
}

TEST(RunFailureText, RecognisesThePlanModeExit)
{
    EXPECT_TRUE(isExitPlanModeToolName(u"ExitPlanMode"_s));
    EXPECT_TRUE(isExitPlanModeToolName(u"Exit plan mode?"_s));
    EXPECT_FALSE(isExitPlanModeToolName(u"Exit plan mode"_s));
    EXPECT_FALSE(isExitPlanModeToolName(u"exit_plan_mode"_s));
}

#include "test_environment.h"
#include "viewmodel/threads/session_list_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SessionListText, NamesTheFoldersThatWereSearched)
{
    EXPECT_EQ(SessionListText::noSessionsFound(), u"No sessions found in ~/.claude/projects or ~/.codex/sessions"_s)
        << "the test's CLAUDE_CONFIG_DIR and CODEX_HOME are the default folders";
    EXPECT_EQ(SessionListText::noSessionsFound(
                  { u"/home/u/work/claude/projects"_s, u"/home/u/.claude/projects"_s, u"/srv/codex/sessions"_s },
                  u"/home/u"_s),
        u"No sessions found in ~/work/claude/projects, ~/.claude/projects or /srv/codex/sessions"_s);
    EXPECT_EQ(SessionListText::noSessionsFound({ u"/home/user2/x"_s }, u"/home/u"_s),
        u"No sessions found in /home/user2/x"_s);
}

TEST(SessionListText, HiddenByAge_CountsInTheRightNumber)
{
    EXPECT_EQ(SessionListText::threadsHiddenByAge(1, 1),
        u"1 thread is older than 1 day and hidden. Choose a longer time under \u201cShow recent threads\u201d in "
        "Settings to list it."_s);
    EXPECT_TRUE(SessionListText::threadsHiddenByAge(12, 10).startsWith(u"12 threads are older than 10 days"_s));
}

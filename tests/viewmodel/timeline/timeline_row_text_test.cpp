#include "model/run_timeline_text.h"
#include "viewmodel/timeline/timeline_row_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TimelineRowText;

namespace {

struct TextCase {
    const char *text;
    const char *expected; // nullptr: none
};

std::optional<QString> expected(const TextCase &c)
{
    return c.expected ? std::optional<QString>(QString::fromUtf8(c.expected)) : std::nullopt;
}

TEST(TimelineRowText, SymbolsByTheFirstWords)
{
    const TextCase cases[] = {
        { "   Reading config.json", "book.closed" },
        { "Ran tests", "terminal" },
        { "Running tests", nullptr }, // "running command" is the only running prefix
        { "running commands for build", "terminal" },
        { "Background terminal finished with make", "terminal" },
        { "Searched for parse_line", "magnifyingglass" },
        { "Explored 3 files", "map" },
        { "Edited parser.c +1 -2", "pencil" },
        { "Verifying the fix", "checkmark.seal" },
        { "Summarizing changes", "text.alignleft" },
        { "summarizing", nullptr }, // the prefixes but two end in a blank
        { "Detected an error in build", "exclamationmark.triangle" },
        { "detected an errors", "exclamationmark.triangle" },
        { "", nullptr },
        { "Looked at the window", nullptr },
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(timelineIconName(QString::fromUtf8(c.text)), expected(c)) << c.text;
}

TEST(TimelineRowText, NewestRowOfALiveRunReadsInThePresentTense)
{
    EXPECT_EQ(timelineDisplayText(u"Looked at the login screen"_s, true), u"Looking at the login screen"_s);
    EXPECT_EQ(timelineDisplayText(u"  LOOKED AT x "_s, true), u"Looking at x"_s);
    EXPECT_EQ(timelineDisplayText(u"Looked"_s, true), u"Looking"_s);
    EXPECT_EQ(timelineDisplayText(u"looked"_s, true), u"Looking"_s);
    EXPECT_EQ(timelineDisplayText(u" Ran tests "_s, true), u" Ran tests "_s);
    EXPECT_EQ(timelineDisplayText(u"Looked at the login screen"_s, false), u"Looked at the login screen"_s);
}

TEST(TimelineRowText, ApplicationNamedByAnAction)
{
    const TextCase cases[] = {
        { "Clicked in Safari", "Safari" },
        { "Clicked in Safari toolbar", "Safari toolbar" }, // prefix forms are not cut further
        { "Opened Mail", "Mail" },
        { "Set to 80% in System Settings", "System Settings" },
        { "Set the volume to 80%", nullptr },
        { "Pressed Return in Terminal", "Terminal" },
        { "Clicked the Save button in TextEdit", "TextEdit" },
        { "Typed hello in Notes", "Notes" },
        { "Looking at Files", "Files" },
        { "Opened ", nullptr },
        { "   ", nullptr },
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(actionApplicationName(QString::fromUtf8(c.text)), expected(c)) << c.text;
}

TEST(TimelineRowText, ApplicationNamedByATrailingClause)
{
    const TextCase cases[] = {
        { "Read notes in Notes, then closed it", "Notes" }, { "Moved file in Finder to Desktop", "Finder" },
        { "Tapped OK in Safari, then went to Mail", "Safari, then went" }, // " to " comes first in the list
        { "Waited for updates", "updates" }, { "Ran tests", nullptr },
        { "Searched for logs in .cache", "logs in" }, // after " in " nothing is left: " for " is tried
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(trailingClauseApplicationName(QString::fromUtf8(c.text)), expected(c)) << c.text;
}

TEST(RunTimelineText, FilesChangedWording)
{
    EXPECT_EQ(RunTimelineText::filesChangedText(1), u"1 file changed"_s);
    EXPECT_EQ(RunTimelineText::filesChangedText(0), u"0 files changed"_s);
    EXPECT_EQ(RunTimelineText::filesChangedText(2), u"2 files changed"_s);
    EXPECT_EQ(RunTimelineText::filesChangedText(-1), u"-1 files changed"_s);
}

} // namespace

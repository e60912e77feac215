#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/text_normalizers.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TextNormalizers;

TEST(TextNormalizers, ProvisionalTitleTakesTheFirstFiveWords)
{
    EXPECT_EQ(provisionalThreadTitle(u"  fix\tthe   login\nbutton on the page "_s), u"fix the login button on\u2026"_s);
    EXPECT_EQ(provisionalThreadTitle(u"refactor"_s), u"refactor"_s);
    EXPECT_EQ(provisionalThreadTitle(u" \n\t "_s), u"New Thread"_s);
}

TEST(TextNormalizers, WhitespaceAndTrimming)
{
    EXPECT_EQ(PlainText::nonBlankTrimmed(std::nullopt), std::nullopt);
    EXPECT_EQ(PlainText::nonBlankTrimmed(u" \n"_s), std::nullopt);
    EXPECT_EQ(PlainText::nonBlankTrimmed(u" a b "_s), u"a b"_s);
    EXPECT_EQ(collapsedWhitespace(u"  a \n\t b  "_s), u"a b"_s);
    EXPECT_EQ(MessageText::normalizedComparisonText(u" Hello\u00A0  WORLD "_s), u"hello world"_s);
}

TEST(TextNormalizers, DirectoryPathsAreStandardized)
{
    EXPECT_EQ(standardizedDirectoryPath(u"  "_s), QString());
    EXPECT_EQ(standardizedDirectoryPath(u" /a/b/../c/./d/ "_s), u"/a/c/d"_s);
    EXPECT_EQ(standardizedDirectoryPath(u"/"_s), u"/"_s);
    EXPECT_EQ(standardizedDirectoryPath(u"rel/x"_s), QDir::current().absoluteFilePath(u"rel/x"_s));
}

TEST(TextNormalizers, PlanFilePathsLoseQuotesAndFileScheme)
{
    EXPECT_EQ(normalizedPlanFilePath(u" `\"/p/plan.md\"` \n"_s), u"/p/plan.md"_s);
    EXPECT_EQ(normalizedPlanFilePath(u"'file:///p/my%20plan.md'"_s), u"/p/my plan.md"_s);
    EXPECT_EQ(normalizedPlanFilePath(u"plans/next.md"_s), u"plans/next.md"_s);
}

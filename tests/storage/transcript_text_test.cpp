#include "model/message_text.h"
#include "storage/detail/transcript_text.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TranscriptText, LeftCharactersCountsWhatAPersonSees)
{
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // one emoji, eight code units
    const QString accented = u"e\u0301"_s; // e and a combining acute accent
    EXPECT_EQ(TranscriptText::leftCharacters(u"abcdef"_s, 3), u"abc"_s);
    EXPECT_EQ(TranscriptText::leftCharacters(family + u"ab"_s, 2), family + u"a"_s);
    EXPECT_EQ(TranscriptText::leftCharacters(u"ab"_s + accented + u"cd"_s, 3), u"ab"_s + accented);
    EXPECT_EQ(TranscriptText::leftCharacters(u"a\r\nb"_s, 2), u"a\r\n"_s);
    EXPECT_EQ(TranscriptText::leftCharacters(u"ab"_s, 8), u"ab"_s);
    EXPECT_EQ(TranscriptText::leftCharacters(u"ab"_s, 0), QString());
}

TEST(TranscriptText, PreviewFormTrimsDropsObjectReplacementsAndCuts)
{
    EXPECT_EQ(TranscriptText::previewForm(u"  a\uFFFCb  "_s), u"ab"_s);
    EXPECT_EQ(TranscriptText::previewForm(QString(1000, u'x')), QString(800, u'x'));
    // Trimmed before the cut, and not trimmed again after it.
    EXPECT_EQ(TranscriptText::previewForm(u"  "_s + QString(799, u'x') + u" y"_s), QString(799, u'x') + u' ');
}

TEST(TranscriptText, CollapseWhitespaceAndComparisonText)
{
    EXPECT_EQ(TranscriptText::collapseWhitespace(u" a\t\n b\u00a0\u2028c "_s), u" a b c "_s);
    EXPECT_EQ(MessageText::normalizedComparisonText(u"  My\n  SKILL "_s), u"my skill"_s);
}

#include "model/message_text.h"
#include "model/plain_text.h"
#include "storage/detail/transcript_text.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TranscriptText, PreviewFormTrimsDropsObjectReplacementsAndCuts)
{
    EXPECT_EQ(TranscriptText::previewForm(u"  a\uFFFCb  "_s), u"ab"_s);
    EXPECT_EQ(TranscriptText::previewForm(QString(1000, u'x')), QString(800, u'x'));
    // Trimmed before the cut, and not trimmed again after it.
    EXPECT_EQ(TranscriptText::previewForm(u"  "_s + QString(799, u'x') + u" y"_s), QString(799, u'x') + u' ');
}

TEST(TranscriptText, CollapseWhitespaceAndComparisonText)
{
    EXPECT_EQ(PlainText::collapseWhitespace(u" a\t\n b\u00a0\u2028c "_s), u" a b c "_s);
    EXPECT_EQ(MessageText::normalizedComparisonText(u"  My\n  SKILL "_s), u"my skill"_s);
}

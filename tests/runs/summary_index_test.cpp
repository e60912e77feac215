#include "model/message_text.h"
#include "runs/summary_index.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct GrowingSummaryCase {
    const char *name;
    QString text;
    // Whether the index, having seen the whole text, says it may collapse; none where it may say
    // either (it is allowed to be cautious).
    std::optional<bool> mayCollapseAtEnd;
};

QString repeated(const QString &block, int copies, const QString &separator = u"\n\n"_s)
{
    return QStringList(copies, block).join(separator);
}

QString numberedParagraphs(int count)
{
    QString text;
    for (int n = 0; n < count; ++n)
        text += QString::number(n) + u". The reader keeps the last value of each key.\n\n"_s;
    return text;
}

const QString nearStart = u"Here is the summary of what I changed in the parser module today: "_s;
const QString nearEnd = u" and that is why all tests now pass again."_s;

} // namespace

class GrowingSummary : public testing::TestWithParam<GrowingSummaryCase>
{
};

// The index answers for a summary that grows piece by piece: whenever it says the summary cannot
// collapse, collapseRepeatedText gives the summary back trimmed, whatever it holds so far.
TEST_P(GrowingSummary, NoCollapseIsOnlySaidWhenTrue)
{
    const QString &text = GetParam().text;
    for (const qsizetype piece : { 1, 7, 40 }) {
        RunSummaryIndex index;
        for (qsizetype at = 0; at < text.size(); at += piece) {
            index.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
            const QString summary = text.first(std::min(at + piece, text.size()));
            if (index.isTrimmedAtStartWithLineFeeds() && !index.mayCollapse()) {
                ASSERT_EQ(MessageText::collapseRepeatedText(summary), summary.trimmed())
                    << "after " << summary.size() << " characters in pieces of " << piece;
            }
        }
        if (GetParam().mayCollapseAtEnd) {
            EXPECT_EQ(index.mayCollapse() || !index.isTrimmedAtStartWithLineFeeds(), *GetParam().mayCollapseAtEnd)
                << "pieces of " << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RunSummaryIndex, GrowingSummary,
    testing::Values(GrowingSummaryCase{ "TwoCopies", repeated(u"The quick brown fox jumps."_s, 2), true },
        GrowingSummaryCase{ "FourCopies", repeated(u"Twelve chars here."_s, 4), true },
        GrowingSummaryCase{ "CopiesOfSeveralParagraphs", repeated(u"First part.\n\nSecond part here."_s, 3), true },
        GrowingSummaryCase{ "BlankLineRuns", repeated(u"Twelve chars here."_s, 2, u"\n\n\n\n\n\n"_s), true },
        GrowingSummaryCase{ "CopiesWithCrLf", repeated(u"Line one\r\nline two of it."_s, 2, u"\r\n\r\n"_s), true },
        GrowingSummaryCase{ "NearDuplicateHalves",
            nearStart + u"the tokenizer keeps its state"_s + nearEnd + u"\n\n"_s + nearStart
                + u"the lexer keeps all of its state"_s + nearEnd,
            true },
        GrowingSummaryCase{
            "CopiesOutsideAscii", repeated(u"Grüße aus Köln, 你好 \U0001F600 noch einmal."_s, 2), true },
        GrowingSummaryCase{ "NumberedParagraphs", numberedParagraphs(40), false },
        GrowingSummaryCase{ "SameLengthOtherParagraph", u"Twelve chars here.\n\nTwelve chars there"_s, std::nullopt },
        GrowingSummaryCase{ "LeadingWhiteSpace", u"  \n"_s + repeated(u"The quick brown fox jumps."_s, 2), true }),
    [](const auto &info) { return std::string(info.param.name); });

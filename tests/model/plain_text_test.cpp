#include "model/plain_text.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PlainText::CrLf;

namespace {

QStringList lines(const QString &text, CrLf crlf)
{
    QStringList pieces;
    for (const QStringView piece : PlainText::splitLines(text, crlf))
        pieces.append(piece.toString());
    return pieces;
}

} // namespace

TEST(PlainText, WhiteSpaceCollapsesAndWordsAreRunsBetweenIt)
{
    EXPECT_EQ(PlainText::collapseWhitespace(u" a\t\n b\u00a0\u2028c\u000b\u0085d "_s), u" a b c d "_s);
    EXPECT_EQ(PlainText::collapseWhitespace(u""_s), QString());
    EXPECT_EQ(PlainText::leadingWords(u"  fix\tthe   login\nbutton on the page "_s, 5), u"fix the login button on"_s);
    EXPECT_EQ(PlainText::leadingWords(u"one \U0001F600two"_s, 5), u"one \U0001F600two"_s);
    EXPECT_EQ(PlainText::leadingWords(u" \n "_s, 5), QString());
    EXPECT_EQ(PlainText::leadingWords(u"a b"_s, 0), QString());
}

// Each case: the text, its lines with CR LF as one break, and with CR LF as two.
TEST(PlainText, LinesSplitAtEveryNewlineCharacterWithTheCrLfRuleAsAsked)
{
    struct Case {
        QString text;
        QStringList oneBreak;
        QStringList twoBreaks;
    };
    const QList<Case> cases{
        { u""_s, { u""_s }, { u""_s } },
        { u"a"_s, { u"a"_s }, { u"a"_s } },
        { u"a\r\nb"_s, { u"a"_s, u"b"_s }, { u"a"_s, u""_s, u"b"_s } },
        { u"a\rb\n"_s, { u"a"_s, u"b"_s, u""_s }, { u"a"_s, u"b"_s, u""_s } },
        { u"\u000b\u000c\u0085\u2028\u2029"_s, QStringList(6, QString()), QStringList(6, QString()) },
        { u"a\r\r\n"_s, { u"a"_s, u""_s, u""_s }, { u"a"_s, u""_s, u""_s, u""_s } },
        { u"tab\tand\u00a0space"_s, { u"tab\tand\u00a0space"_s }, { u"tab\tand\u00a0space"_s } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lines(c.text, CrLf::OneBreak), c.oneBreak) << c.text.toStdString();
        EXPECT_EQ(lines(c.text, CrLf::TwoBreaks), c.twoBreaks) << c.text.toStdString();
        EXPECT_EQ(PlainText::lineBreakCount(c.text, CrLf::OneBreak), c.oneBreak.size() - 1) << c.text.toStdString();
        EXPECT_EQ(PlainText::lineBreakCount(c.text, CrLf::TwoBreaks), c.twoBreaks.size() - 1) << c.text.toStdString();
    }
}

// Each case: the text, and whether its lower-cased form holds one of the phrases.
TEST(PlainText, LowerCasedContainsAnyMatchesTheLowerCasedText)
{
    const std::initializer_list<QLatin1StringView> phrases{ "please approve"_L1, "Permission"_L1, "ok go"_L1 };
    const QList<std::pair<QString, bool>> cases{
        { u""_s, false }, { u"Please APPROVE this."_s, true }, { u"PERMISSION"_s, true },
        { u"ends with permissio"_s, false }, { u"plea se approve"_s, false }, { u"OK\u00a0GO"_s, false },
        { u"caf\u00e9: please approve"_s, true }, { u"PLEASE APPROV\u00c9"_s, false },
        { u"O\u212a GO"_s, true }, // the Kelvin sign lower-cases to "k"
        { u"please approve \u212a"_s, true },
        { u"\u00e9 PERMI\u017f\u017fION"_s, false }, // the long s lower-cases to itself
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(PlainText::lowerCasedContainsAny(text, phrases), expected) << text.toStdString();
        const QString lowered = text.toLower();
        EXPECT_EQ(std::ranges::any_of(
                      phrases, [&](QLatin1StringView phrase) { return lowered.contains(QString(phrase).toLower()); }),
            expected)
            << text.toStdString();
    }
}

#include "model/visible_characters.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace VisibleCharacters;

namespace {

QStringList characters(const QString &text)
{
    QStringList taken;
    forEach(text, [&](QStringView character) { return taken.append(character.toString()), true; });
    return taken;
}

QStringList charactersBackwards(const QString &text)
{
    QStringList taken;
    forEachBackwards(text, [&](QStringView character) { return taken.prepend(character.toString()), true; });
    return taken;
}

} // namespace

TEST(VisibleCharacters, GraphemesCountWhatAPersonSees)
{
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    const QString text = u"e\u0301"_s + family + u"\r\nz"_s;
    EXPECT_EQ(count(text), 4);
    EXPECT_EQ(prefix(text, 2), u"e\u0301"_s + family);
    EXPECT_EQ(prefix(u"plain"_s, 3), u"pla"_s);
    EXPECT_EQ(prefix(u"ab"_s, 5), u"ab"_s);
}

TEST(VisibleCharacters, PrefixCountsWhatAPersonSees)
{
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // one emoji, eight code units
    const QString accented = u"e\u0301"_s; // e and a combining acute accent
    EXPECT_EQ(prefix(u"abcdef"_s, 3), u"abc"_s);
    EXPECT_EQ(prefix(family + u"ab"_s, 2), family + u"a"_s);
    EXPECT_EQ(prefix(u"ab"_s + accented + u"cd"_s, 3), u"ab"_s + accented);
    EXPECT_EQ(prefix(u"a\r\nb"_s, 2), u"a\r\n"_s);
    EXPECT_EQ(prefix(u"ab"_s, 8), u"ab"_s);
    EXPECT_EQ(prefix(u"ab"_s, 0), QString());
}

TEST(VisibleCharacters, ShortenedKeepsATextThatFitsAndEndsALongerOneWithAnEllipsis)
{
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    EXPECT_EQ(shortened(u"abc"_s, 3), u"abc"_s);
    EXPECT_EQ(shortened(u"abcd"_s, 3), u"ab\u2026"_s);
    EXPECT_EQ(shortened(family + family + family, 2), family + u"\u2026"_s);
    EXPECT_EQ(shortened(QString(10000, u'W'), 120), QString(119, u'W') + u"\u2026"_s);
    EXPECT_EQ(shortened(QString(), 1), QString());
}

// Each case: the text, its characters; CR LF is one character, a lone CR one of its own, ASCII and
// non-ASCII texts alike.
TEST(VisibleCharacters, EveryRuleAgreesOnWhereCharactersEnd)
{
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    const QList<std::pair<QString, QStringList>> cases{
        { u""_s, {} },
        { u"ab"_s, { u"a"_s, u"b"_s } },
        { u"a\r\nb"_s, { u"a"_s, u"\r\n"_s, u"b"_s } },
        { u"a\rb\n"_s, { u"a"_s, u"\r"_s, u"b"_s, u"\n"_s } },
        { u"\r\r\n"_s, { u"\r"_s, u"\r\n"_s } },
        { u"e\u0301\r\n"_s + family, { u"e\u0301"_s, u"\r\n"_s, family } },
        { u"\U0001F1E9\U0001F1EAx"_s, { u"\U0001F1E9\U0001F1EA"_s, u"x"_s } },
    };
    for (const auto &[text, expected] : cases) {
        const std::string name = text.toStdString();
        EXPECT_EQ(characters(text), expected) << name;
        EXPECT_EQ(charactersBackwards(text), expected) << name;
        EXPECT_EQ(count(text), expected.size()) << name;
        qsizetype units = 0;
        for (qsizetype n = 0; n <= expected.size(); ++n) {
            EXPECT_EQ(unitsOfPrefix(text, n), units) << name << " n=" << n;
            EXPECT_EQ(prefix(text, n), text.first(units)) << name << " n=" << n;
            EXPECT_TRUE(isBoundary(text, units)) << name << " at " << units;
            if (n < expected.size()) {
                for (qsizetype inside = units + 1; inside < units + expected[n].size(); ++inside)
                    EXPECT_FALSE(isBoundary(text, inside)) << name << " at " << inside;
                units += expected[n].size();
            }
        }
        EXPECT_EQ(prefix(text, expected.size() + 3), text) << name;
    }
}

#include "qt_test_printers.h"
#include "ui/webtranscript/html/html_escaping.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(HtmlEscaping, EscapesTheFiveCharactersAndNothingElse)
{
    const struct {
        QString input;
        QString escaped;
    } cases[] = {
        { u"a & b"_s, u"a &amp; b"_s },
        { u"&lt;"_s, u"&amp;lt;"_s },
        { u"<script>alert(\"x\")</script>"_s, u"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"_s },
        { u"it's"_s, u"it&#39;s"_s },
        { u"tab\there\nline Ünïcødé \u2028"_s, u"tab\there\nline Ünïcødé \u2028"_s },
        { QString(), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlEscaping::escapeHTML(c.input), c.escaped) << c.input.toStdString();
}

// Plain runs are skipped several code units at a time: a special character at every position of
// texts of many lengths, alone and next to others, must come out the same as one read unit by unit.
TEST(HtmlEscaping, EscapesAtEveryPositionOfLongRuns)
{
    const auto reference = [](const QString &text) {
        QString out;
        for (const QChar c : text) {
            switch (c.unicode()) {
            case u'&':
                out += "&amp;"_L1;
                break;
            case u'<':
                out += "&lt;"_L1;
                break;
            case u'>':
                out += "&gt;"_L1;
                break;
            case u'"':
                out += "&quot;"_L1;
                break;
            case u'\'':
                out += "&#39;"_L1;
                break;
            default:
                out += c;
            }
        }
        return out;
    };
    for (const QChar special : { u'&', u'<', u'>', u'"', u'\'' }) {
        for (qsizetype length = 1; length <= 40; ++length) {
            for (qsizetype at = 0; at < length; ++at) {
                QString text(length, u'\u0126'); // a unit whose low byte is '&'
                text[at] = special;
                if (at + 3 < length)
                    text[at + 3] = u'>';
                QString appended = u"x"_s;
                HtmlEscaping::appendEscapedHTML(appended, text);
                ASSERT_EQ(HtmlEscaping::escapeHTML(text), reference(text)) << length << ' ' << at;
                ASSERT_EQ(appended, u'x' + reference(text)) << length << ' ' << at;
                QString inPlace = text;
                HtmlEscaping::escapeHTMLIn(inPlace);
                ASSERT_EQ(inPlace, reference(text)) << length << ' ' << at;
                QString into = u"stale"_s;
                ASSERT_TRUE(HtmlEscaping::escapeHTMLInto(text, into)) << length << ' ' << at;
                ASSERT_EQ(into, reference(text)) << length << ' ' << at;
            }
        }
    }
    // Nothing to escape: the buffer is left as it was.
    QString untouched = u"kept"_s;
    EXPECT_FALSE(HtmlEscaping::escapeHTMLInto(u"plain text", untouched));
    EXPECT_EQ(untouched, u"kept"_s);
}

TEST(HtmlEscaping, EmphasisWrapsTheFirstGroup)
{
    EXPECT_EQ(HtmlEscaping::strongEmphasisHTML({ u"**x**"_s, u"x"_s }), u"<strong>x</strong>"_s);
    EXPECT_EQ(HtmlEscaping::emphasisHTML({ u"*x*"_s, u"x"_s }), u"<em>x</em>"_s);
    EXPECT_EQ(HtmlEscaping::emphasisHTML({ u"**"_s }), u"<em></em>"_s);
}

TEST(HtmlEscaping, ImagePlaceholderNamesTheFile)
{
    const struct {
        QString source;
        QString text;
    } cases[] = {
        { u"https://example.com/a/pic.png?size=2"_s, u"[Image: pic.png]"_s },
        { u"https://example.com"_s, u"[Image: image]"_s },
        { u"  /tmp/shots/screen shot.jpg \n"_s, u"[Image: screen shot.jpg]"_s },
        { u"relative/dir/x.gif"_s, u"[Image: x.gif]"_s },
        { QString(), u"[Image: image]"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlEscaping::imagePlaceholderText({ u"![alt](src)"_s, u"alt"_s, c.source }), c.text)
            << c.source.toStdString();
}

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

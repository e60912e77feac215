#include "markdown/markdown_links.h"
#include "qt_test_printers.h"
#include "random_text.h"
#include "test_environment.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_html.h"
#include "ui/webtranscript/html/markdown_inline.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct InlineCase {
    QString markdown;
    QString html;
    bool showImages = true;
    QString projectFolder;
};

void expectInline(const InlineCase &c)
{
    EXPECT_EQ(MarkdownHtml::inlineMarkdownToHTML(c.markdown, c.showImages, c.projectFolder), c.html)
        << "markdown: " << c.markdown.toStdString() << " project: " << c.projectFolder.toStdString();
}

} // namespace

TEST(MarkdownInline, CodeEmphasisLinksAndEscaping)
{
    const InlineCase cases[] = {
        { u"text without marks"_s, u"text without marks"_s },
        { u"see `a<b>` here"_s, u"see <code>a&lt;b&gt;</code> here"_s },
        { u"`**x**` stays"_s, u"<code>**x**</code> stays"_s },
        { u"``"_s, u"``"_s },
        { u"`a\nb`"_s, u"`a\nb`"_s },
        { u"**x** and *y*"_s, u"<strong>x</strong> and <em>y</em>"_s },
        { u"__bold__ and _it_"_s, u"<strong>bold</strong> and <em>it</em>"_s },
        { u"2*3*4"_s, u"2<em>3</em>4"_s },
        { u"a__b"_s, u"a__b"_s },
        { u"***x***"_s, u"<em><strong>x</strong></em>"_s },
        { u"\\*a\\*"_s, u"\\<em>a\\</em>"_s },
        { u"*a\n*"_s, u"<em>a\n</em>"_s },
        { u"*\na*"_s, u"*\na*"_s },
        { u"say \"hi\", it's"_s, u"say &quot;hi&quot;, it&#39;s"_s },
        { u"<b>x</b> & more"_s, u"&lt;b&gt;x&lt;/b&gt; &amp; more"_s },
        { u"[x](#top)"_s, u"<a href=\"#top\">x</a>"_s },
        { u"[x](/tmp/notes.md#sec)"_s, u"<a href=\"file:///tmp/notes.md#sec\">x</a>"_s },
        { u"[x](/tmp/notes.md#Part 2)"_s, u"[x](/tmp/notes.md#Part 2)"_s },
        { u"[x](/tmp/a b.md)"_s, u"[x](/tmp/a b.md)"_s },
        { u"[doc](https://e.com/d \"The title\")"_s, u"<a href=\"https://e.com/d\">doc</a>"_s },
        { u"[q](https://e.com/?a=1&b=2)"_s, u"<a href=\"https://e.com/?a=1&amp;b=2\">q</a>"_s },
        { u"[f](ftp://host/x) [t](tel:123) [m](mailto:a@b.c)"_s,
            u"<a href=\"#\">f</a> <a href=\"#\">t</a> <a href=\"mailto:a@b.c\">m</a>"_s },
        { u"[j](javascript:alert(1))"_s, u"<a href=\"#\">j</a>"_s },
        { u"[w](https://en.wikipedia.org/wiki/Foo_(bar)) (x)"_s,
            u"<a href=\"https://en.wikipedia.org/wiki/Foo_(bar)\">w</a> (x)"_s },
        { u"[u](https://e.com/a(b c)"_s, u"[u](https://e.com/a(b c)"_s },
        { u"[]() and [x]()"_s, u"[]() and [x]()"_s },
        { u"[a [b](https://e.com)"_s, u"<a href=\"https://e.com\">a [b</a>"_s },
        { u"[**bold** link](https://e.com)"_s, u"<a href=\"https://e.com\"><strong>bold</strong> link</a>"_s },
        { u"[x](/a__b__c/_d_)"_s, u"<a href=\"file:///a__b__c/_d_\">x</a>"_s },
        { u"[it's](/tmp/it's.md)"_s, u"<a href=\"file:///tmp/it&#39;s.md\">it&#39;s</a>"_s },
        { u"[code `x`](https://e.com)"_s, u"<a href=\"https://e.com\">code <code>x</code></a>"_s },
    };
    for (const InlineCase &c : cases)
        expectInline(c);
}

TEST(MarkdownInline, UnderscoresInsideWordsStayAsTyped)
{
    const InlineCase cases[] = {
        { u"snake_case_name"_s, u"snake_case_name"_s },
        { u"call my_func_ now"_s, u"call my_func_ now"_s },
        { u"SOME__CONST__VALUE"_s, u"SOME__CONST__VALUE"_s },
        { u"_word_ (_x_) \"_q_\""_s, u"<em>word</em> (<em>x</em>) &quot;<em>q</em>&quot;"_s },
        { u"foo.__init__()"_s, u"foo.<strong>init</strong>()"_s },
        { u"_über_ and x_é_"_s, u"<em>über</em> and x_é_"_s },
        { u"`a`_b_ and [_c_](https://e.com)"_s,
            u"<code>a</code><em>b</em> and <a href=\"https://e.com\"><em>c</em></a>"_s },
        { u"2*3*4 and 2_3_4"_s, u"2<em>3</em>4 and 2_3_4"_s },
    };
    for (const InlineCase &c : cases)
        expectInline(c);
}

TEST(MarkdownInline, ImagesLoadThroughTheFileSchemeOrShowTheirName)
{
    // A home of the test's own, whose name a URL spells escaped (the next test gets its scratch home
    // again).
    qputenv("HOME", "/home/Ann L\u00e9e");
    const InlineCase cases[] = {
        { u"![](~/shot.png)"_s,
            u"<img loading=\"lazy\" alt=\"shot.png\" src=\"cv-file://local/home/Ann%20L%C3%A9e/shot.png\">"_s },
        { u"![](~/shot.png)"_s, u"[Image: shot.png]"_s, false },
        { u"![chart](data:image/png;base64,AAAA)"_s,
            u"<img loading=\"lazy\" alt=\"chart\" src=\"data:image/png;base64,AAAA\">"_s },
        // The web is never loaded: a placeholder with the picture's name stands in for it.
        { u"![a \"q\"](https://e.com/p.png?x=1&y=2)"_s,
            u"<span class=\"cv-image-placeholder\" role=\"img\" aria-label=\"Image: a &quot;q&quot;\" "
            u"title=\"https://e.com/p.png?x=1&amp;y=2\"><span class=\"cv-image-placeholder-glyph\" "
            u"aria-hidden=\"true\"></span><span class=\"cv-image-placeholder-label\" aria-hidden=\"true\">a "
            u"&quot;q&quot;</span></span>"_s },
        { u"![](https://e.com)"_s,
            u"<span class=\"cv-image-placeholder\" role=\"img\" aria-label=\"Image: image\" title=\"https://e.com\">"
            u"<span class=\"cv-image-placeholder-glyph\" aria-hidden=\"true\"></span><span "
            u"class=\"cv-image-placeholder-label\" aria-hidden=\"true\">image</span></span>"_s },
        { u"![x](file:///tmp/a%20b/../c.png#f)"_s,
            u"<img loading=\"lazy\" alt=\"x\" src=\"cv-file://local/tmp/c.png#f\">"_s },
        { u"![x](/tmp/dir/./my%shot.png)"_s,
            u"<img loading=\"lazy\" alt=\"x\" src=\"cv-file://local/tmp/dir/my%25shot.png\">"_s },
        { u"![a](my shot.png)"_s, u"![a](my shot.png)"_s },
        { u"![a](b)"_s, u"[Image: b]"_s },
        { u"![t](pic.png \"Title\")"_s, u"<img loading=\"lazy\" alt=\"t\" src=\"cv-file://local/work/proj/pic.png\">"_s,
            true, u"/work/proj"_s },
        { u"![t](../shared/pic.png)"_s,
            u"<img loading=\"lazy\" alt=\"t\" src=\"cv-file://local/work/shared/pic.png\">"_s, true, u"/work/proj"_s },
        { u"![t](pic.png)"_s, u"[Image: pic.png]"_s },
    };
    for (const InlineCase &c : cases)
        expectInline(c);
}

TEST(MarkdownInline, RelativeLinksResolveAgainstTheProjectFolder)
{
    const InlineCase cases[] = {
        { u"[n](docs/notes.md#intro)"_s, u"<a href=\"file:///work/proj/docs/notes.md#intro\">n</a>"_s, true,
            u"/work/proj"_s },
        { u"[n](./a/../b.md)"_s, u"<a href=\"file:///work/proj/b.md\">n</a>"_s, true, u"/work/proj"_s },
        { u"[n](docs/notes.md)"_s, u"<a href=\"docs/notes.md\">n</a>"_s },
        { u"[n](#top)"_s, u"<a href=\"#top\">n</a>"_s, true, u"/work/proj"_s },
        { u"[n](/abs/x.md)"_s, u"<a href=\"file:///abs/x.md\">n</a>"_s, true, u"/work/proj"_s },
    };
    for (const InlineCase &c : cases)
        expectInline(c);
    qputenv("HOME", "/home/Ann L\u00e9e"); // the next test gets its own scratch home again
    EXPECT_EQ(MarkdownLinks::linkHref(u"~/notes.md#a b"_s, {}), u"file:///home/Ann%20L%C3%A9e/notes.md#a%20b"_s);
    EXPECT_EQ(MarkdownLinks::linkHref(u"  "_s, {}), u"#"_s);
}

TEST(MarkdownInline, HidingImagesLeavesMarkdownPlaceholders)
{
    EXPECT_EQ(MarkdownHtml::hideImagesIfDisabled(u"a ![x](https://e.com/p.png?q=1) b ![](https://e.com)"_s, false),
        u"a [Image: p.png] b [Image: image]"_s);
    EXPECT_EQ(MarkdownHtml::hideImagesIfDisabled(u"```\n![x](/a/b.png)\n```"_s, false), u"```\n[Image: b.png]\n```"_s);
    EXPECT_EQ(MarkdownHtml::hideImagesIfDisabled(u"![x](/a/b.png)"_s, true), u"![x](/a/b.png)"_s);
    EXPECT_EQ(MarkdownHtml::hideImagesIfDisabled(u"no images [x](y)"_s, false), u"no images [x](y)"_s);
}

// The dialect's patterns applied as written, pass by pass, with the one change made on purpose
// (underscores in words). Tokens here are private-use characters, which the patterns treat like the
// punctuation they stand for.
namespace {

QString replaceMatches(const QString &text, const QRegularExpression &pattern,
    const std::function<QString(const QStringList &)> &transform)
{
    QList<QRegularExpressionMatch> matches;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString out = text;
    for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
        QStringList groups;
        for (int g = 0; g <= pattern.captureCount(); ++g)
            groups.append(m->captured(g));
        out.replace(m->capturedStart(), m->capturedLength(), transform(groups));
    }
    return out;
}

QString unescaped(QString text)
{
    text.replace("&lt;"_L1, "<"_L1).replace("&gt;"_L1, ">"_L1).replace("&quot;"_L1, "\""_L1);
    return text.replace("&#39;"_L1, "'"_L1).replace("&amp;"_L1, "&"_L1);
}

QString referenceInline(const QString &text, bool showImages, const QString &projectFolder)
{
    static const QRegularExpression code(u"`([^`\\n]+)`"_s);
    static const QRegularExpression image(u"!\\[([^\\]]*)\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"_s);
    static const QRegularExpression link(
        u"(?<!!)\\[([^\\]]+)\\]\\(([^)\\s]+)(?:\\s+&quot;(?:(?!&quot;)[\\s\\S])*&quot;)?\\)"_s);
    static const QRegularExpression strongStars(u"\\*\\*([^*\\n][^*]*?)\\*\\*"_s);
    static const QRegularExpression strongUnderscores(u"(?<![\\p{L}\\p{N}])__([^_\\n][^_]*?)__(?![\\p{L}\\p{N}])"_s);
    static const QRegularExpression star(u"(?<!\\*)\\*([^*\\n][^*]*?)\\*(?!\\*)"_s);
    static const QRegularExpression underscore(u"(?<![_\\p{L}\\p{N}])_([^_\\n][^_]*?)_(?![_\\p{L}\\p{N}])"_s);

    QStringList tokens;
    const auto restore = [&](QString s) {
        for (qsizetype t = tokens.size() - 1; t >= 0; --t)
            s.replace(QChar(0xE000) + QString::number(t) + QChar(0xE001), tokens[t]);
        return s;
    };
    const auto token = [&](const QString &html) {
        tokens.append(restore(html));
        return QChar(0xE000) + QString::number(tokens.size() - 1) + QChar(0xE001);
    };
    QString s = replaceMatches(text, code,
        [&](const QStringList &g) { return token("<code>"_L1 + HtmlEscaping::escapeHTML(g[1]) + "</code>"_L1); });
    s = replaceMatches(s, image, [&](const QStringList &g) {
        const QString source = g[2].trimmed();
        const QString name = HtmlEscaping::imageSourceName(source);
        const auto src = MarkdownLinks::resolvedImageSource(source, projectFolder);
        if (showImages && src && !src->isEmpty()) {
            const QString label = !g[1].isEmpty() ? g[1] : !name.isEmpty() ? name : u"image"_s;
            return token("<img loading=\"lazy\" alt=\""_L1 + HtmlEscaping::escapeHTML(label) + "\" src=\""_L1
                + HtmlEscaping::escapeHTML(*src) + "\">"_L1);
        }
        return token(HtmlEscaping::escapeHTML("[Image: "_L1 + (name.isEmpty() ? u"image"_s : name) + u']'));
    });
    s = HtmlEscaping::escapeHTML(s);
    s = replaceMatches(s, link, [&](const QStringList &g) {
        const QString href = MarkdownLinks::linkHref(unescaped(g[2]), projectFolder);
        return token("<a href=\""_L1 + HtmlEscaping::escapeHTML(href) + "\">"_L1) + g[1] + "</a>"_L1;
    });
    s = replaceMatches(s, strongStars, HtmlEscaping::strongEmphasisHTML);
    s = replaceMatches(s, strongUnderscores, HtmlEscaping::strongEmphasisHTML);
    s = replaceMatches(s, star, HtmlEscaping::emphasisHTML);
    s = replaceMatches(s, underscore, HtmlEscaping::emphasisHTML);
    return restore(s);
}

} // namespace

TEST(MarkdownInline, ScannersGiveWhatThePatternsGive)
{
    // Short texts over the characters the patterns look at find the edges of every pass.
    const QString alphabet = u"*_`[]()!a1 \n\"&<#/:é~.p"_s;
    QRandomGenerator random(20261216);
    for (int round = 0; round < 40000; ++round) {
        const QString text = randomText(random, alphabet, 1, 28);
        const bool showImages = round % 3 != 0;
        const QString project = round % 2 ? u"/p"_s : QString();
        ASSERT_EQ(
            MarkdownHtml::inlineMarkdownToHTML(text, showImages, project), referenceInline(text, showImages, project))
            << "markdown: " << text.toStdString();
    }
}

TEST(MarkdownInline, HostileTextIsScannedInLinearWork)
{
    // Unbalanced marks that would make a backtracking matcher rescan the rest of the text from
    // every opening: each pattern's own worst case, and a mix of them.
    const QString units[] = {
        u"*"_s,
        u"_a"_s,
        u"**a"_s,
        u"`a"_s,
        u"["_s,
        u"!["_s,
        u"[a]("_s,
        u"[a](b \"c"_s,
        u"[a](b&"_s,
        u"*_`[ a"_s,
        u"[a [b](c d "_s,
    };
    constexpr qsizetype size = 1 << 20;
    for (const QString &unit : units) {
        QString text;
        text.reserve(size + unit.size());
        while (text.size() < size)
            text += unit;
        MarkdownInline::Work work;
        const QString html = MarkdownInline::toHTML(text, true, {}, &work);
        EXPECT_FALSE(html.isEmpty());
        // Escaping can make the text up to six times longer before the later passes scan it.
        EXPECT_LT(work.examined, 40 * text.size()) << "unit: " << unit.toStdString();
    }
}

// The marks are found several code units at a time: each one at every position of texts of many
// lengths, among units whose low byte is a mark.
TEST(MarkdownInline, MarksAreFoundAtEveryPosition)
{
    using namespace MarkdownInlineScan;
    const std::pair<QChar, quint8> marks[]
        = { { u'`', Backtick }, { u'[', Bracket }, { u'*', Star }, { u'_', Underscore }, { u'!', Bang } };
    EXPECT_EQ(marksOf(QString(40, u'\u012a')), 0);
    for (const auto &[mark, bit] : marks) {
        for (qsizetype length = 1; length <= 40; ++length) {
            for (qsizetype at = 0; at < length; ++at) {
                QString text(length, u'\u012a');
                text[at] = mark;
                ASSERT_EQ(marksOf(text), bit) << length << ' ' << at;
                if (at > 0) {
                    text[0] = u'_';
                    ASSERT_EQ(marksOf(text), bit | Underscore) << length << ' ' << at;
                }
            }
        }
    }
}

// The search for one unit, and the one for either of two, find the first match wherever it
// stands, past units that only share a needle's low byte, and give the length when there is none.
TEST(MarkdownInline, UnitSearchFindsTheFirstMatchAtEveryPosition)
{
    using MarkdownInlineScan::findEitherUnit;
    using MarkdownInlineScan::findUnit;
    for (qsizetype length = 0; length <= 40; ++length) {
        const QString none(length, u'\u012a'); // low byte '*'
        ASSERT_EQ(findUnit(none, 0, u'*'), length);
        ASSERT_EQ(findEitherUnit(QString(length, u'\u0160'), 0, u'`', u'\n'), length); // low byte '`'
        for (qsizetype at = 0; at < length; ++at) {
            QString text = none;
            text[at] = u'*';
            if (at + 5 < length)
                text[at + 5] = u'*';
            QString either = text;
            if (at + 5 < length)
                either[at + 5] = u'`';
            for (qsizetype from = 0; from <= length; ++from) {
                const qsizetype expected = from <= at ? at : (at + 5 < length && from <= at + 5 ? at + 5 : length);
                ASSERT_EQ(findUnit(text, from, u'*'), expected) << length << ' ' << at << ' ' << from;
                ASSERT_EQ(findEitherUnit(either, from, u'`', u'*'), expected) << length << ' ' << at << ' ' << from;
            }
        }
    }
}

// Blocks converted one after another through one scratch space give what each gives alone: nothing
// of an earlier block (its tokens, its longer pass text) shows up in a later one.
TEST(MarkdownInline, OneScratchServesEveryBlockOfAConversion)
{
    const QStringList blocks{ u"`a` `b` `c` **d** [e](f) ![g](h.png) `i` `j` `k` `l` `m` then a long tail of words"_s,
        u"`x` and *y*"_s, u"plain & <text>"_s, u"CVTOKENPLACEHOLDER0END *z*"_s, u"line one\n`two`\nthree"_s, u""_s,
        u"[link](a_b) __bold__"_s };
    MarkdownInline::Scratch scratch;
    QString shared;
    QString separate;
    for (const QString &block : blocks) {
        MarkdownInline::appendHTML(shared, block, true, u"/p"_s, scratch);
        separate += MarkdownInline::toHTML(block, true, u"/p"_s);
    }
    EXPECT_EQ(shared, separate);
}

// Appending in place never writes into a string that shares its buffer with another.
TEST(MarkdownInline, InPlaceAppendLeavesSharedCopiesAlone)
{
    QString original;
    original.reserve(64);
    original += u"abc"_s;
    QString copy = original;
    MarkdownInlineScan::appendUnits(copy, u"def");
    MarkdownInlineScan::appendUnits(copy, QChar(u'g'));
    EXPECT_EQ(original, u"abc"_s);
    EXPECT_EQ(copy, u"abcdefg"_s);
    QString empty;
    MarkdownInlineScan::appendUnits(empty, u"xyz");
    EXPECT_EQ(empty, u"xyz"_s);
    EXPECT_EQ(empty.constData()[3], u'\0');
}

#include "markdown/chat_markdown_parser_cache.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "rich_content_test_support.h"
#include "test_environment.h"
#include "ui/richcontent/chat_markdown_text.h"
#include "ui/richcontent/chat_markdown_view_rules.h"
#include "wait_until.h"

#include <QDesktopServices>
#include <QFile>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A text of exactly `length` UTF-16 units starting with `start`, unique to the test so that the parse
// cache misses it.
QString textOfLength(qsizetype length, const QString &start = QString())
{
    QString text = start + u' ' + QUuid::createUuid().toString() + u' ';
    while (text.size() < length)
        text += u"word "_s;
    return text.left(length);
}

struct DeferCase {
    const char *name;
    qsizetype length;
    QString marker;
    bool defers;
};

class DeferRule : public testing::TestWithParam<DeferCase>
{
};

// A ChatMarkdownView in a window, with its document and helper at hand.
class MarkdownViewTest : public testing::Test
{
protected:
    void show(const QString &markdown, bool deferred = true)
    {
        shown.reset();
        object = loader.create(richContentView("ChatMarkdownView"),
            { { u"markdown"_s, markdown }, { u"allowsDeferredRendering"_s, deferred }, { u"width"_s, 560 } });
        shown = std::make_unique<ShownItem>(object.get(), QSize(600, 700));
        text = object->findChild<ChatMarkdownText *>();
        ASSERT_TRUE(text);
    }
    QString shownText() const { return text->document()->textDocument()->toPlainText(); }

    RichContentVirtualTime time;
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    std::unique_ptr<ShownItem> shown;
    ChatMarkdownText *text = nullptr;
};

} // namespace

TEST_P(DeferRule, DefersLongOrComplexUncachedText)
{
    const QString effective = textOfLength(GetParam().length, GetParam().marker);
    EXPECT_EQ(ChatMarkdownViewRules::shouldDeferRichText(effective, true, true, false), GetParam().defers);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DeferRule,
    testing::Values(DeferCase{ "Short", 150, u"| a | b |"_s, false },
        DeferCase{ "MidWithLink", 300, u"[a](b)"_s, true }, DeferCase{ "MidPlain", 300, QString(), false },
        DeferCase{ "MidFence", 180, u"```"_s, true }, DeferCase{ "BelowMid", 179, u"```"_s, false },
        DeferCase{ "Long419", 419, QString(), false }, DeferCase{ "Long420", 420, QString(), true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeferRule, NeverDefersWhenCachedOffOrEmpty)
{
    const QString text = textOfLength(500);
    EXPECT_FALSE(ChatMarkdownViewRules::shouldDeferRichText(text, true, true, true));
    EXPECT_FALSE(ChatMarkdownViewRules::shouldDeferRichText(text, false, true, false));
    EXPECT_FALSE(ChatMarkdownViewRules::shouldDeferRichText(text, true, false, false));
    EXPECT_FALSE(ChatMarkdownViewRules::shouldDeferRichText(QString(), true, true, false));
}

TEST_F(MarkdownViewTest, LongUncachedTextShowsPlainThenRich)
{
    const QString markdown = textOfLength(420, u"# Heading\n"_s);
    show(markdown);
    EXPECT_FALSE(text->showsRich());
    EXPECT_TRUE(shownText().startsWith(u"# Heading"_s)) << "the source shows while the parse waits";
    time.clock.advance(89ms);
    EXPECT_FALSE(text->showsRich());
    time.clock.advance(1ms);
    EXPECT_TRUE(text->showsRich());
    EXPECT_TRUE(text->isRichTextReady());
    EXPECT_TRUE(shownText().startsWith(u"Heading"_s));
    EXPECT_TRUE(ChatMarkdownParserCache::hasCachedMarkdown(markdown));
}

TEST_F(MarkdownViewTest, ShortOrCachedTextIsRichAtOnce)
{
    const QString cached = textOfLength(500, u"**bold**"_s);
    ChatMarkdownParserCache::warmMarkdown(cached);
    for (const QString &markdown : { textOfLength(419, u"**bold**"_s), cached }) {
        show(markdown);
        EXPECT_TRUE(text->showsRich()) << markdown.size();
        EXPECT_TRUE(shownText().startsWith(u"bold "_s));
    }
}

TEST_F(MarkdownViewTest, ViewThatLeavesBeforeTheParseNeverParses)
{
    const QString markdown = textOfLength(600);
    show(markdown);
    const qsizetype parses = ChatMarkdownParserCache::parseCount();
    time.clock.advance(50ms);
    text->setActive(false);
    time.clock.advance(200ms);
    EXPECT_EQ(ChatMarkdownParserCache::parseCount(), parses);
    EXPECT_FALSE(ChatMarkdownParserCache::hasCachedMarkdown(markdown));
    text->setActive(true);
    time.clock.advance(90ms);
    EXPECT_TRUE(text->showsRich()) << "coming back on screen prepares it again";
}

TEST_F(MarkdownViewTest, WithoutDeferralLongTextIsRichAtOnce)
{
    show(textOfLength(2000, u"*x*"_s), false);
    EXPECT_TRUE(text->showsRich());
}

TEST_F(MarkdownViewTest, SettingsOffShowTheSourceAndImagePlaceholders)
{
    const QString markdown = u"## Plan\nSee ![shot](/tmp/shot-1.png) **now**"_s;
    show(markdown);
    EXPECT_TRUE(text->showsRich());
    UserDefaults::setValue(Preferences::chatMarkdown.key, false);
    EXPECT_FALSE(text->showsRich());
    EXPECT_EQ(shownText(), markdown);
    UserDefaults::setValue(Preferences::chatImages.key, false);
    EXPECT_EQ(shownText(), u"## Plan\nSee [Image: shot-1.png] **now**"_s);
    UserDefaults::setValue(Preferences::chatMarkdown.key, true);
    UserDefaults::setValue(Preferences::chatImages.key, true);
    EXPECT_TRUE(text->showsRich());
}

namespace {

// Takes the URLs that would be handed to the desktop, by scheme, instead of the desktop.
class DesktopUrls : public QObject
{
    Q_OBJECT
public:
    DesktopUrls()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "take");
    }
    ~DesktopUrls() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> taken;
public Q_SLOTS:
    void take(const QUrl &url) { taken.append(url); }

private:
    const QStringList schemes{ u"file"_s, u"https"_s };
};

} // namespace

// A file link of an answer shows the file's folder; the file itself (here a script the agent
// could have written) is never handed to the desktop to open. Web links open as they are.
TEST_F(MarkdownViewTest, AFileLinkRevealsItsFolderAndNeverOpensTheFile)
{
    const QString folder = TestEnvironment::scratchHome() + u"/project"_s;
    const QString script = TestEnvironment::writeFile(folder + u"/run-me.sh"_s, "#!/bin/sh\ntouch pwned\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_NO_FATAL_FAILURE(show(u"[the script](file://"_s + script + u")"_s));
    DesktopUrls desktop;

    text->openLink(u"file://"_s + script);
    ASSERT_TRUE(waitUntil([&] { return !desktop.taken.isEmpty(); }, 10s));
    EXPECT_EQ(desktop.taken, QList<QUrl>{ QUrl::fromLocalFile(folder) });

    desktop.taken.clear();
    text->openLink(u"https://example.org/docs"_s);
    EXPECT_EQ(desktop.taken, QList<QUrl>{ QUrl(u"https://example.org/docs"_s) });
    text->openLink(u"javascript:alert(1)"_s);
    EXPECT_EQ(desktop.taken.size(), 1);
}

#include "chat_markdown_view_test.moc"

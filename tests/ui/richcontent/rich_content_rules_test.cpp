#include "ui/richcontent/attachment_image_geometry.h"
#include "ui/richcontent/chat_markdown_styles.h"
#include "ui/richcontent/chat_markdown_view_rules.h"
#include "ui/richcontent/composer_card_text.h"
#include "ui/richcontent/image_preview_panel_view_model.h"
#include "ui/richcontent/message_document_style.h"
#include "ui/richcontent/message_text_finder.h"
#include "ui/richcontent/provider_marks.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Geometry = AttachmentImageGeometry;

TEST(CollapsedPreview, CollapsesAboveTheThresholdAndClosesACutFence)
{
    const QString atThreshold(2500, u'a');
    EXPECT_FALSE(ChatMarkdownViewRules::collapses(atThreshold, 2500));
    EXPECT_TRUE(ChatMarkdownViewRules::collapses(atThreshold + u'b', 2500));

    const QString cutInCode = u"Intro\n```swift\n"_s + QString(3000, u'x');
    EXPECT_EQ(ChatMarkdownViewRules::collapsedPreviewMarkdown(cutInCode, 2500, 20), u"Intro\n```swift\nxxxxx\n```"_s);
    EXPECT_EQ(ChatMarkdownViewRules::collapsedPreviewText(cutInCode, 2500, 20), u"Intro\n```swift\nxxxxx"_s);
    // Four backticks hold one fence, not two overlapping ones.
    EXPECT_EQ(
        ChatMarkdownViewRules::collapsedPreviewMarkdown(u"````"_s + QString(3000, u'y'), 2500, 6), u"````yy\n```"_s);
    const QString blankStart = QString(1200, u' ') + QString(2000, u'z');
    EXPECT_EQ(ChatMarkdownViewRules::collapsedPreviewMarkdown(blankStart, 2500, 1200), QString());
    // Characters as a person sees them: 1200 of them, however many code units.
    const QString emoji = u"\U0001F600"_s.repeated(1500);
    EXPECT_EQ(ChatMarkdownViewRules::collapsedPreviewText(emoji, 2500, 1200).size(), 2400);
}

TEST(CollapsedPreview, ImagesOffTurnIntoPlaceholdersAndTheIdentityFollowsTheSettings)
{
    EXPECT_EQ(ChatMarkdownViewRules::effectiveMarkdown(u"a ![x](/p/y.png)"_s, false), u"a [Image: y.png]"_s);
    EXPECT_EQ(ChatMarkdownViewRules::effectiveMarkdown(u"a ![x](/p/y.png)"_s, true), u"a ![x](/p/y.png)"_s);
    EXPECT_EQ(ChatMarkdownViewRules::renderTaskID(u"t"_s, true, false), u"t|true|false"_s);
}

TEST(MarkdownStyles, HeadingsAreBarelyLargerAndSpacedApart)
{
    EXPECT_EQ(ChatMarkdownHeadingStyle::forLevel(1), (ChatMarkdownHeadingStyle::Look{ 1.05, { 0.06, 0.75, 0.35 } }));
    EXPECT_EQ(ChatMarkdownHeadingStyle::forLevel(6), (ChatMarkdownHeadingStyle::Look{ 1.00, { 0.04, 0.75, 0.35 } }));
    EXPECT_EQ(ChatMarkdownHeadingStyle::forLevel(9), ChatMarkdownHeadingStyle::forLevel(6));
    EXPECT_EQ(ChatMarkdownParagraphStyle::spacing(), (BlockSpacing{ 0.3, 0, 0.9 }));
    const ChatCodeHighlighterTheme &theme = chatCodeHighlighterTheme();
    EXPECT_EQ(theme.tokenColors.size(), 29);
    for (const auto kind :
        { CodeTokens::CodeTokenKind::Comment, CodeTokens::CodeTokenKind::String, CodeTokens::CodeTokenKind::Keyword,
            CodeTokens::CodeTokenKind::Function, CodeTokens::CodeTokenKind::Type, CodeTokens::CodeTokenKind::Number })
        EXPECT_TRUE(theme.tokenColors.contains(codeTokenThemeName(kind)));
}

TEST(ComposerCardWords, ProgressAndHeader)
{
    const QList<AgentTodoItem> items{ { u"a"_s, u"completed"_s, {} }, { u"b"_s, u" Completed "_s, {} },
        { u"c"_s, u" In-Progress "_s, u"Doing c"_s }, { u"d"_s, u"pending"_s, {} }, { u"e"_s, QString(), {} } };
    EXPECT_EQ(ComposerCardText::todoProgressText(items), u"2 out of 5 tasks completed"_s);
    EXPECT_EQ(ComposerCardText::todoProgressText({}), u"0 out of 0 tasks completed"_s);
    EXPECT_TRUE(items[2].isInProgress());
    EXPECT_EQ(items[2].displayText(), u"Doing c"_s);
    EXPECT_EQ(ComposerCardText::subagentHeaderText(1), u"1 background agent"_s);
    EXPECT_EQ(ComposerCardText::subagentAccessibilityLabel(3, 1), u"3 background agents, 1 completed"_s);

    for (const QString &finished : { u"Completed"_s, u"  awaiting APPROVAL "_s, u"Awaiting response"_s })
        EXPECT_FALSE(ComposerCardText::isLiveSubagentActivity(finished)) << finished.toStdString();
    for (const QString &live : { u"Thinking"_s, QString(), u"Completed the tests"_s })
        EXPECT_TRUE(ComposerCardText::isLiveSubagentActivity(live)) << live.toStdString();
}

TEST(ImageFan, CardsStackFromTheBackAndFanOutWhenExpanded)
{
    using Geometry::fanCardPlacement;
    // Three collapsed: entries 2, 1, 0.
    EXPECT_EQ(fanCardPlacement(0, 3, false, {}), (Geometry::FanCardPlacement{ -3, { -4, 7 }, 1, 0 }));
    EXPECT_EQ(fanCardPlacement(1, 3, false, {}), (Geometry::FanCardPlacement{ 6, { 8, -4 }, 1, 1 }));
    EXPECT_EQ(fanCardPlacement(2, 3, false, {}), (Geometry::FanCardPlacement{ -9, { -10, 5 }, 1, 2 }));
    // Three expanded: -96, 0, 96 and -14, 0, 14 degrees; the hovered card straight, lifted, in front.
    EXPECT_EQ(fanCardPlacement(0, 3, true, {}), (Geometry::FanCardPlacement{ -14, { -96, 0 }, 1, 0 }));
    EXPECT_EQ(fanCardPlacement(2, 3, true, {}), (Geometry::FanCardPlacement{ 14, { 96, 0 }, 1, 2 }));
    EXPECT_EQ(fanCardPlacement(2, 3, true, 2), (Geometry::FanCardPlacement{ 0, { 96, -10 }, 1.12, 20 }));
    // Hovering needs the fan expanded.
    EXPECT_EQ(fanCardPlacement(2, 3, false, 2).scale, 1);
    // Two: collapsed entries 1 and 0, expanded at -48 and +48.
    EXPECT_EQ(fanCardPlacement(0, 2, false, {}).rotation, 6);
    EXPECT_EQ(fanCardPlacement(1, 2, true, {}).offset, QPointF(48, 0));
    EXPECT_EQ(fanCardPlacement(0, 1, true, {}).rotation, 0);
    // Seven paths show five: 202 collapsed, 550 expanded, 145 high.
    EXPECT_EQ(Geometry::fanSize(5, false), QSizeF(202, 145));
    EXPECT_EQ(Geometry::fanSize(5, true), QSizeF(550, 145));
}

TEST(ImageCard, PreviewPixelSizeFollowsWhatTheCardDraws)
{
    EXPECT_EQ(Geometry::previewPixelSize(260, 220, false, 2), 520);
    EXPECT_EQ(Geometry::previewPixelSize(150, 115, false, 2), 440);
    EXPECT_EQ(Geometry::previewPixelSize(600, 100, true, 1), 340);
    EXPECT_EQ(Geometry::previewPixelSize(100, 400, false, 1), 400);
}

TEST(ImagePreviewPanel, FitsSeventyPercentOfTheScreenAndNeverEnlarges)
{
    const QSizeF screen(1440, 875);
    EXPECT_EQ(Geometry::previewPanelSize({ 100, 50 }, screen), QSizeF(100, 50));
    const QSizeF photo = Geometry::previewPanelSize({ 4000, 3000 }, screen);
    EXPECT_NEAR(photo.width(), 816.67, 0.01);
    EXPECT_NEAR(photo.height(), 612.5, 0.01);
    const QSizeF wide = Geometry::previewPanelSize({ 8000, 500 }, screen);
    EXPECT_NEAR(wide.width(), 1008, 0.01);
    EXPECT_NEAR(wide.height(), 63, 0.01);
    EXPECT_EQ(Geometry::previewPanelSize({ 2000, 2000 }, QSizeF(400, 300)), QSizeF(240, 240)) << "bounds 320 by 240";
    EXPECT_EQ(Geometry::previewPanelSize({ 4000, 4000 }, std::nullopt), QSizeF(630, 630));
    EXPECT_EQ(
        ImagePreviewPanelViewModel::centredFrame({ 101, 51 }, QRectF(0, 0, 1440, 900)), QRectF(670, 425, 101, 51));
}

TEST(ImagePreviewPanel, ClosesOnce)
{
    ImagePreviewPanelViewModel controller;
    int closes = 0;
    QObject::connect(&controller, &ImagePreviewPanelViewModel::closed, [&] { ++closes; });
    controller.close();
    controller.close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(controller.hasClosed());
    controller.show();
    EXPECT_FALSE(controller.isShown()) << "show after closing does nothing";
}

TEST(MessageDocument, FillAndSubtitleFollowModeAndEffort)
{
    using MessageDocumentStyle::backgroundStops;
    using MessageDocumentStyle::subtitle;
    EXPECT_EQ(backgroundStops(ClaudeEffort::Ultra, ChatExecutionMode::Gauntlet).size(), 4) << "the night gradient";
    EXPECT_EQ(subtitle(ClaudeEffort::Ultra, ChatExecutionMode::Gauntlet), u"Gauntlet mode"_s);
    EXPECT_EQ(backgroundStops(std::nullopt, ChatExecutionMode::Standard).first().second,
        QColor::fromRgbF(0.14f, 0.14f, 0.14f));
    EXPECT_EQ(subtitle(std::nullopt, ChatExecutionMode::Standard), QString());
    EXPECT_EQ(subtitle(ClaudeEffort::Xhigh, ChatExecutionMode::Standard), u"Extra High reasoning"_s);
    EXPECT_EQ(backgroundStops(ClaudeEffort::Xhigh, ChatExecutionMode::Standard).first().second, QColor(24, 112, 246));
    EXPECT_EQ(backgroundStops(ClaudeEffort::Max, ChatExecutionMode::Standard).first().second, QColor(111, 67, 223));
}

TEST(MessageFind, MatchesIgnoreCaseNeverOverlapAndSayWhereTheSearchStands)
{
    struct Case {
        const char *text;
        const char *query;
        QList<int> starts;
    };
    for (const Case &c : {
             Case{ "Alpha alpha ALPHA", "alpha", { 0, 6, 12 } },
             Case{ "aaaa", "aa", { 0, 2 } },
             Case{ "no match here", "zebra", {} },
             Case{ "anything", "", {} },
             Case{ "short", "longer than the text", {} },
             Case{ "# Heading\n**bold**", "**", { 10, 16 } },
         })
        EXPECT_EQ(MessageTextFinder::matchStarts(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.starts)
            << c.text << " / " << c.query;
    EXPECT_EQ(MessageTextFinder::countText(u""_s, -1, 0), QString());
    EXPECT_EQ(MessageTextFinder::countText(u"x"_s, -1, 0), u"Not found"_s);
    EXPECT_EQ(MessageTextFinder::countText(u"x"_s, 1, 5), u"2 of 5"_s);
}

TEST(MessageFind, StepsWrapAndTypingOnKeepsThePlace)
{
    MessageTextFinder finder;
    QSignalSpy changed(&finder, &MessageTextFinder::matchesChanged);
    finder.setText(u"cat, car, cat, cart"_s);
    finder.setQuery(u"ca"_s);
    ASSERT_EQ(finder.matchCount(), 4);
    EXPECT_EQ(finder.currentIndex(), 0);
    finder.previous();
    EXPECT_EQ(finder.currentIndex(), 3) << "previous from the first wraps to the last";
    finder.next();
    EXPECT_EQ(finder.currentIndex(), 0) << "next from the last wraps to the first";
    finder.next();
    finder.next();
    EXPECT_EQ(finder.currentStart(), 10);
    EXPECT_EQ(finder.currentEnd(), 12);
    EXPECT_EQ(finder.countText(), u"3 of 4"_s);

    // A longer query keeps the match under the search, or takes the next one.
    finder.setQuery(u"cat"_s);
    EXPECT_EQ(finder.currentStart(), 10);
    finder.setQuery(u"cart"_s);
    EXPECT_EQ(finder.currentStart(), 15);
    EXPECT_EQ(finder.countText(), u"1 of 1"_s);
    // Past the last match the search starts over from the top.
    finder.setQuery(u"cat"_s);
    EXPECT_EQ(finder.currentStart(), 0);
    finder.setQuery(u"dog"_s);
    EXPECT_EQ(finder.currentIndex(), -1);
    EXPECT_EQ(finder.currentStart(), -1);
    finder.next();
    finder.previous();
    EXPECT_EQ(finder.countText(), u"Not found"_s);

    // The text changes under an open search: the matches follow it.
    finder.setQuery(u"cat"_s);
    finder.setText(u"no cats left"_s);
    EXPECT_EQ(finder.matchCount(), 1);
    EXPECT_EQ(finder.currentStart(), 3);
    finder.setText({});
    EXPECT_EQ(finder.matchCount(), 0);
    EXPECT_GT(changed.count(), 0);
}

TEST(ProviderMarks, MarksFillTheSameShareWhateverTheirMargins)
{
    EXPECT_EQ(ProviderMarks::markFor(AIProvider::Kimi).asset, ProviderMarks::markFor(AIProvider::KimiModal).asset);
    EXPECT_EQ(ProviderMarks::markFor(AIProvider::Kimi).accessibleName, u"Kimi"_s);
    EXPECT_EQ(ProviderMarks::markFor(AIProvider::KimiModal).accessibleName, u"Kimi K3 Modal"_s);
    EXPECT_TRUE(ProviderMarks::markFor(AIProvider::Claude).accessibleName.isEmpty());
    const QImage codex = ProviderMarks::providerMarkImage(u"codex"_s, 0.496, 64, Qt::red);
    ASSERT_EQ(codex.size(), QSize(64, 64));
    // The asset's visible hexagon fills half its square: drawn 1.774 times the icon's side, its top
    // vertex comes close to the icon's top edge, and it takes the tint.
    int topmost = -1;
    for (int y = 0; y < 64 && topmost < 0; ++y) {
        if (qAlpha(codex.pixel(32, y)) > 128)
            topmost = y;
    }
    EXPECT_GE(topmost, 0);
    EXPECT_LE(topmost, 6);
    const QRgb drawn = codex.pixel(32, topmost);
    EXPECT_EQ(qGreen(drawn), 0);
    EXPECT_EQ(qRed(drawn), qAlpha(drawn)) << "tinted red, premultiplied";
    const QImage missing = ProviderMarks::providerMarkImage(u"nonexistent"_s, 1, 0, Qt::red);
    EXPECT_EQ(missing.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(missing.pixel(0, 0)), 0);
    EXPECT_FALSE(ProviderMarks::claudeMarkImage(0, Qt::white));
    EXPECT_TRUE(ProviderMarks::claudeMarkImage(16, Qt::white));
}

TEST(ImagePreviewPanel, APressInAnotherWindowClosesItAndOneInsideDoesNot)
{
    QWindow panel;
    QWindow elsewhere;
    ImagePreviewPanelViewModel controller;
    controller.setPanel(&panel);
    controller.show(&elsewhere);
    ASSERT_TRUE(controller.isShown());
    const auto press = [](QWindow &window) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    press(panel);
    EXPECT_FALSE(controller.hasClosed()) << "a press on the image keeps it open";
    QSignalSpy closed(&controller, &ImagePreviewPanelViewModel::closed);
    press(elsewhere);
    EXPECT_TRUE(controller.hasClosed());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(panel.isVisible());
}

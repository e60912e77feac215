// The page's widgets and what it reports to the application: the lightbox, the reasoning and
// changes pills with their outside dismissal, subagent chips, long-message cards, the live worked
// timer, the response backdrop and the two presentation effects.

#include "page_script_fixture.h"
#include "rich_thread.h"
#include "test_environment.h"
#include "ui/webtranscript/page_messages.h"
#include "wait_until.h"

#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using PageFixtures::user;

namespace {

const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// The run id a presentation signal carried, or "closed".
QString pillState(const QList<QVariant> &arguments)
{
    const QVariant payload = arguments.value(0);
    return payload.isValid() ? payload.value<RunPillPayload>().runID : u"closed"_s;
}

QStringList pillStates(const QSignalSpy &spy)
{
    QStringList states;
    for (const QList<QVariant> &arguments : spy)
        states.append(pillState(arguments));
    return states;
}

} // namespace

TEST_F(PageScriptTest, Escape_ClosesTheLightboxEvenWhenNoneIsOpen)
{
    const QString image = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/shot.png"_s, pngBytes);
    ChatMessage withImage = user(u"U1"_s, u"Look"_s);
    withImage.attachmentPaths = { image };
    show(thread({ withImage }));
    QSignalSpy lightbox(m_coordinator.get(), &WebTranscriptCoordinator::lightboxOpenChanged);
    webView()->forceActiveFocus();

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return lightbox.count() == 1; }));
    EXPECT_FALSE(lightbox.at(0).at(0).toBool());

    ASSERT_TRUE(waitForPage(u"document.querySelector('img.attachment-image').complete"_s));
    click(u"img.attachment-image"_s);
    ASSERT_TRUE(waitUntil([&] { return lightbox.count() == 2; }));
    EXPECT_TRUE(lightbox.at(1).at(0).toBool());
    EXPECT_TRUE(evaluate(
        u"document.getElementById('lightbox').classList.contains('open')"
        " && document.getElementById('lightbox-img').src === document.querySelector('img.attachment-image').src"_s)
                    .toBool());

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return lightbox.count() == 3; }));
    EXPECT_FALSE(lightbox.at(2).at(0).toBool());
    EXPECT_FALSE(evaluate(u"document.getElementById('lightbox').classList.contains('open')"_s).toBool());
}

// A user's pictures stand above the bubble, their tilted cards clear of its text, and the larger
// preview a click opens is larger than the card: one tall picture, and a stack of three.
TEST_F(PageScriptTest, AttachedImagesStayClearOfTheBubbleAndOpenLarger)
{
    QImage tall(120, 240, QImage::Format_RGB32);
    tall.fill(QColor(200, 120, 40));
    const QString tallPath = TestEnvironment::scratchHome() + u"/tall.png"_s;
    ASSERT_TRUE(tall.save(tallPath));
    const QString dot = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/dot.png"_s, pngBytes);
    for (const QStringList &paths : { QStringList{ tallPath }, QStringList{ tallPath, dot, tallPath } }) {
        SCOPED_TRACE(paths.size());
        ChatMessage withImages = user(u"U%1"_s.arg(paths.size()), u"What is in this picture?"_s);
        withImages.attachmentPaths = paths;
        show(thread({ withImages }));
        ASSERT_TRUE(
            waitForPage(u"Array.from(document.querySelectorAll('img.attachment-image')).every((i) => i.complete)"
                        " && document.getAnimations().every((a) => a.playState === 'finished')"_s));
        // The lowest edge of any card as it is drawn (turned), against the top of the bubble's text.
        const QVariantMap edges
            = evaluate(u"(() => { const cards = Array.from("
                       "document.querySelectorAll('.row.user .attachment-image-wow'));"
                       " const body = document.querySelector('.row.user .message-body');"
                       " return { cards: Math.max(...cards.map((c) => c.getBoundingClientRect().bottom)),"
                       " bubble: body.getBoundingClientRect().top }; })()"_s)
                  .toMap();
        EXPECT_LE(edges[u"cards"_s].toDouble(), edges[u"bubble"_s].toDouble())
            << edges[u"cards"_s].toDouble() << " over " << edges[u"bubble"_s].toDouble();

        const QSizeF card(evaluate(u"document.querySelector('img.attachment-image').offsetWidth"_s).toDouble(),
            evaluate(u"document.querySelector('img.attachment-image').offsetHeight"_s).toDouble());
        click(u".attachment-image-card:last-child img.attachment-image"_s);
        ASSERT_TRUE(waitForPage(u"document.getElementById('lightbox').classList.contains('open')"
                                " && document.getElementById('lightbox-img').complete"
                                " && document.getElementById('lightbox-img').offsetWidth > 0"_s));
        const QSizeF preview(evaluate(u"document.getElementById('lightbox-img').offsetWidth"_s).toDouble(),
            evaluate(u"document.getElementById('lightbox-img').offsetHeight"_s).toDouble());
        EXPECT_TRUE(preview.width() > card.width() && preview.height() > card.height())
            << preview.width() << "x" << preview.height() << " against " << card.width() << "x" << card.height();
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForPage(u"!document.getElementById('lightbox').classList.contains('open')"_s));
    }
}

TEST_F(PageScriptTest, Pills_OpenOneCardOfAKindAndCloseOnAMouseDownElsewhere)
{
    m_view->resize(900, 2400);
    show(RichThread::content({}, false));
    QSignalSpy reasoning(m_coordinator.get(), &WebTranscriptCoordinator::reasoningPresentationChanged);
    QSignalSpy changes(m_coordinator.get(), &WebTranscriptCoordinator::changesPresentationChanged);
    const QString firstPill = u"[data-cv-reasoning][data-run-id=\"RUN-1\"]"_s;
    const QString secondPill = u"[data-cv-reasoning][data-run-id=\"RUN-2\"]"_s;
    const QString changesPill = u"[data-cv-changes][data-run-id=\"RUN-1\"]"_s;
    const auto expanded = [&](const QString &selector) {
        return evaluate(u"document.querySelector(%1).getAttribute('aria-expanded')"_s.arg(
                            TranscriptDocument::scriptLiteral(selector)))
            .toString();
    };
    // The clicks the page has handled: each counted in a task after its dispatch, so after every
    // handler of the page has run (whether or not it lets the event go on).
    evaluate(u"window.cvClicks = 0;"
             " window.addEventListener('click', () => setTimeout(() => { ++window.cvClicks; }), true); true"_s);
    const auto handledClicks = [&](int n) { return waitForPage(u"window.cvClicks === %1"_s.arg(n)); };

    click(firstPill);
    ASSERT_TRUE(waitUntil([&] { return reasoning.count() == 1; }));
    EXPECT_EQ(pillState(reasoning.at(0)), u"RUN-1"_s);
    const RunPillPayload payload = reasoning.at(0).at(0).value<RunPillPayload>();
    EXPECT_GT(payload.anchorX, 0);
    EXPECT_GT(payload.anchorY, 0);

    // A second reasoning pill collapses the first.
    click(secondPill);
    ASSERT_TRUE(waitUntil([&] { return reasoning.count() == 2; }));
    EXPECT_EQ(pillStates(reasoning), (QStringList{ u"RUN-1"_s, u"RUN-2"_s }));
    EXPECT_EQ(expanded(firstPill), u"false"_s);
    EXPECT_EQ(expanded(secondPill), u"true"_s);

    // The changes pill opens its card and dismisses the reasoning card.
    click(changesPill);
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1 && reasoning.count() == 3; }));
    EXPECT_EQ(pillStates(reasoning).last(), u"closed"_s);
    EXPECT_EQ(pillState(changes.at(0)), u"RUN-1"_s);
    EXPECT_EQ(expanded(secondPill), u"false"_s);

    // A reasoning pill leaves the open changes card alone.
    click(firstPill);
    ASSERT_TRUE(waitUntil([&] { return reasoning.count() == 4; }));
    ASSERT_TRUE(handledClicks(4));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(expanded(changesPill), u"true"_s);

    // Anywhere else closes both, once each.
    click(u".transcript .row.assistant .message-text"_s);
    ASSERT_TRUE(waitUntil([&] { return reasoning.count() == 5 && changes.count() == 2; }));
    EXPECT_EQ(pillStates(reasoning).last(), u"closed"_s);
    EXPECT_EQ(pillStates(changes).last(), u"closed"_s);
    click(u".transcript .row.assistant .message-text"_s);
    ASSERT_TRUE(handledClicks(6));
    EXPECT_EQ(reasoning.count(), 5);
    EXPECT_EQ(changes.count(), 2);

    // The application closing a card itself resets the page without a report.
    click(firstPill);
    ASSERT_TRUE(waitUntil([&] { return reasoning.count() == 6; }));
    evaluate(u"cvResetReasoningPopoverPresentation(); true"_s);
    EXPECT_EQ(expanded(firstPill), u"false"_s);
    EXPECT_FALSE(evaluate(u"window.cvReasoningPopoverPresented"_s).toBool());
}

TEST_F(PageScriptTest, SubagentChipAndLongMessage_AskTheApplication)
{
    m_view->resize(900, 2400);
    show(RichThread::content({}, true));
    QSignalSpy hover(m_coordinator.get(), &WebTranscriptCoordinator::subagentHoverChanged);
    QSignalSpy open(m_coordinator.get(), &WebTranscriptCoordinator::subagentOpenRequested);
    QSignalSpy longMessage(m_coordinator.get(), &WebTranscriptCoordinator::longMessageRequested);

    const QString chip = u"[data-cv-subagent=\"1\"]"_s;
    ASSERT_TRUE(evaluate(u"!!document.querySelector(%1)"_s.arg(TranscriptDocument::scriptLiteral(chip))).toBool());
    // (A leave the engine reports for wherever the pointer was before may come first.)
    const auto entered = [&] {
        return std::find_if(
            hover.cbegin(), hover.cend(), [](const QList<QVariant> &arguments) { return arguments.at(0).isValid(); });
    };
    moveMouseTo(chip);
    ASSERT_TRUE(waitUntil([&] { return entered() != hover.cend(); }));
    EXPECT_EQ(entered()->at(0).value<SubagentHoverPayload>().nickname, u"Scout"_s);
    click(chip);
    ASSERT_TRUE(waitUntil([&] { return open.count() == 1; }));
    EXPECT_EQ(open.at(0).at(0).toString(), RichThread::subagentThreadID);
    // The hover is cleared before the open.
    EXPECT_FALSE(hover.last().at(0).isValid());

    click(u"[data-cv-long-message=\"1\"]"_s);
    ASSERT_TRUE(waitUntil([&] { return longMessage.count() == 1; }));
    EXPECT_EQ(longMessage.at(0).at(0).toString(), RichThread::longMessageID);
}

// The live timer: "9m 59s" to "10m 0s" rolls two minute slots (the left one new) and two second
// slots (the left one leaving) past the fixed "m" and space, then settles on plain text.
TEST_F(PageScriptTest, LiveTimer_RollsChangedDigitsIntoTheNextMinute)
{
    show(RichThread::content({}, true));
    const qint64 started = evaluate(
        u"Number(document.querySelector('.worked-separator[data-live=\"1\"]').getAttribute('data-started-at'))"_s)
                               .toLongLong();
    ASSERT_GT(started, 0);
    const auto at = [&](qint64 seconds) {
        evaluate(
            u"Date.now = function () { return %1; }; cvUpdateWorkedTimers(); true"_s.arg(started + seconds * 1000));
    };
    const QString label = u"document.querySelector('.worked-separator[data-live=\"1\"] .worked-duration')"_s;
    at(599);
    ASSERT_TRUE(waitForPage(label + u".textContent === '9m 59s'"_s));
    EXPECT_EQ(evaluate(label + u".getAttribute('aria-label')"_s).toString(), u"9m 59s"_s);

    at(600);
    const QVariantList glyphs
        = evaluate(u"Array.from(%1.children).map((glyph) => glyph.classList.contains("
                   "'worked-numeric-static') ? 'static:' + glyph.textContent"
                   " : 'slot:' + Array.from(glyph.children).map((g) => (g.classList.contains("
                   "'worked-numeric-old') ? 'old ' : 'new ') + g.textContent).join(','))"_s.arg(label))
              .toList();
    EXPECT_EQ(glyphs,
        (QVariantList{ u"slot:new 1"_s, u"slot:old 9,new 0"_s, u"static:m"_s, u"static: "_s, u"slot:old 5"_s,
            u"slot:old 9,new 0"_s, u"static:s"_s }));
    EXPECT_EQ(evaluate(label + u".getAttribute('aria-label')"_s).toString(), u"10m 0s"_s);
    // Through the roll each place shows one whole digit: never the old and the new at once, never
    // blurred, and moved only a little inside its slot.
    const QVariantMap roll
        = evaluate(u"(function () { var worst = { both: 0, blurred: 0, shift: 0 };"
                   " var slots = Array.from(%1.querySelectorAll('.worked-numeric-slot'));"
                   " for (var t = 0; t <= 340; t += 10) slots.forEach(function (slot) { var shown = 0;"
                   "  Array.from(slot.children).forEach(function (glyph) {"
                   "   glyph.getAnimations().forEach(function (a) { a.pause(); a.currentTime = t; });"
                   "   var style = getComputedStyle(glyph);"
                   "   if (style.filter !== 'none') worst.blurred++;"
                   "   if (Number(style.opacity) > 0.05) { shown++; worst.shift = Math.max(worst.shift,"
                   "    Math.abs(new DOMMatrix(style.transform).m42) / glyph.offsetHeight); } });"
                   "  if (shown > 1) worst.both++; });"
                   " return worst; })()"_s.arg(label))
              .toMap();
    EXPECT_EQ(roll.value(u"both"_s).toInt(), 0) << "moments with two glyphs in one place";
    EXPECT_EQ(roll.value(u"blurred"_s).toInt(), 0);
    EXPECT_LE(roll.value(u"shift"_s).toDouble(), 0.2);
    EXPECT_GT(evaluate(u"Array.from(%1.querySelectorAll('.worked-numeric-static')).find((glyph) =>"
                       " glyph.textContent === ' ').getBoundingClientRect().width"_s.arg(label))
                  .toDouble(),
        0)
        << "the blank after the minutes keeps its width";
    EXPECT_TRUE(waitForPage(label + u".textContent === '10m 0s' && "_s + label + u".children.length === 0"_s));

    // A finished run's separator is not live: its duration stays as recorded.
    EXPECT_EQ(evaluate(u"document.querySelector('.worked-separator[data-live=\"0\"] .worked-duration').textContent"_s)
                  .toString(),
        u"3m 7s"_s);
}

TEST_F(PageScriptTest, Backdrop_ReportsTheAnswerTextsReachOnlyWhenItChanges)
{
    QSignalSpy backdrop(m_coordinator.get(), &WebTranscriptCoordinator::siriBackdropHeightChanged);
    show(thread({ user(u"U1"_s, u"Only a question"_s) }));
    ASSERT_TRUE(waitUntil([&] { return backdrop.count() == 1; }));
    EXPECT_EQ(backdrop.at(0).at(0).toDouble(), 0);
    evaluate(u"cvScheduleSiriBackdropUpdate(); true"_s);
    ASSERT_TRUE(waitForPage(u"!cvBackdropFrame"_s));
    EXPECT_EQ(backdrop.count(), 1) << "the same height is not reported again";

    show(thread({ user(u"U1"_s, u"A question"_s), PageFixtures::assistant(u"A1"_s, u"An answer"_s) }));
    ASSERT_TRUE(waitUntil([&] { return backdrop.count() >= 2 && backdrop.last().at(0).toDouble() > 64; }));
    // The rows slide in, so measure (and have the page measure again) once they are in place.
    ASSERT_TRUE(waitForPage(u"document.getAnimations().every((a) => a.playState !== 'running'"
                            " || a.effect.getComputedTiming().iterations === Infinity)"_s));
    evaluate(u"cvScheduleSiriBackdropUpdate(); true"_s);
    ASSERT_TRUE(waitForPage(u"!cvBackdropFrame"_s));
    const double expected = evaluate(u"Math.ceil(Array.from(document.querySelectorAll('.row.assistant .message-text'))"
                                     ".pop().getBoundingClientRect().bottom + window.scrollY + 64)"_s)
                                .toDouble();
    ASSERT_TRUE(waitUntil([&] { return backdrop.last().at(0).toDouble() == expected; }))
        << backdrop.last().at(0).toDouble() << " reported, " << expected << " measured";
    EXPECT_EQ(evaluate(u"document.getElementById('siri-response-backdrop').style.height"_s).toString(),
        evaluate(u"Math.min(%1, Math.ceil(cvRealContentBottom() + cvBodyBottomPadding())) + 'px'"_s.arg(expected))
            .toString())
        << "the layer itself stops at the content's end";
}

TEST_F(PageScriptTest, PresentationEffects_HoldReleaseAndReplayRows)
{
    show(thread(
        { user(u"U1"_s, u"First"_s), PageFixtures::assistant(u"A1"_s, u"Reply"_s), user(u"U2"_s, u"Second"_s) }));

    // Holding replies behind the first bubble makes everything else inert; an unknown id releases.
    evaluate(u"cvSetSeismicPresentation('U1', true, true); true"_s);
    EXPECT_TRUE(
        evaluate(u"(function () { const row = cvFindMessageRow('U1');"
                 " return row.classList.contains('cv-seismic-first') && row.classList.contains('cv-seismic-veiled')"
                 " && document.querySelector('.transcript').classList.contains('cv-seismic-holding')"
                 " && cvFindMessageRow('A1').inert && !row.inert; })()"_s)
            .toBool());
    evaluate(u"cvSetSeismicPresentation('nobody', true, false); true"_s);
    EXPECT_TRUE(evaluate(u"!document.querySelector('.cv-seismic-first, .cv-seismic-veiled, .cv-seismic-holding')"
                         " && Array.from(document.querySelector('.transcript').children).every((c) => !c.inert)"_s)
                    .toBool());

    // Without rows waiting for it, the entrance plays only when forced. The entrance plays the rows
    // in view: forced once the view has its height and shows all three, in the same turn of the
    // page's script (the page may still be scrolling to its end between two turns).
    evaluate(u"cvPlayPresentationEntrance(false); true"_s);
    EXPECT_EQ(evaluate(u"document.querySelectorAll('.cv-present-in').length"_s).toInt(), 0);
    QString delays;
    ASSERT_TRUE(waitUntil([&] {
        delays = evaluate(u"(() => { const rows = Array.from(document.querySelectorAll('.transcript .row'));"
                          " if (innerHeight <= 200 || !rows.every((row) => { const r = row.getBoundingClientRect();"
                          " return r.bottom > -48 && r.top < innerHeight + 48; })) return '';"
                          " cvPlayPresentationEntrance(true);"
                          " return Array.from(document.querySelectorAll('.row.cv-present-in'))"
                          ".map((row) => row.style.getPropertyValue('--cv-present-delay')).join(' '); })()"_s)
                     .toString();
        return !delays.isEmpty();
    }));
    EXPECT_EQ(delays, u"64ms 32ms 0ms"_s) << "the newest row lands first";
    EXPECT_TRUE(waitForPage(u"document.querySelectorAll('.cv-present-in').length === 0"_s));
}

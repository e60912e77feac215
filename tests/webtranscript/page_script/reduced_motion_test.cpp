// The page under the engine's reduced-motion preference (the binary runs the engine with
// --force-prefers-reduced-motion): every animation shows its end state at once, the orb stands
// still, a sent message is visible without its flight, and grown answer text shows at once.

#include "page_script_fixture.h"
#include "rich_thread.h"

using namespace Qt::StringLiterals;
using PageFixtures::assistant;
using PageFixtures::user;

namespace {

const QString orbPicture = uR"((function () {
    const canvas = document.querySelector('canvas[data-cv-thinking-orb="1"]');
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let drawn = 0;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn += 1;
    return [drawn, canvas.toDataURL()];
})())"_s;

} // namespace

TEST_F(PageScriptTest, ReducedMotion_EveryAnimationEndsAtOnce)
{
    show(RichThread::content({}, true));
    ASSERT_TRUE(evaluate(u"matchMedia('(prefers-reduced-motion: reduce)').matches"_s).toBool())
        << "the engine runs with the preference";
    EXPECT_TRUE(evaluate(u"document.documentElement.classList.contains('cv-reduce-motion')"_s).toBool());
    for (const QString &selector : { u".cv-viz-skeleton span"_s, u".shimmer-text"_s, u".row"_s }) {
        EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector(%1)).animationName"_s.arg(
                               TranscriptDocument::scriptLiteral(selector)))
                      .toString(),
            u"none"_s)
            << selector.toStdString();
    }

    // The orb draws its figure and keeps it from frame to frame.
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('canvas[data-cv-thinking-orb]').__cvThinkingOrb"_s));
    const QVariantList first = evaluate(orbPicture).toList();
    ASSERT_EQ(first.size(), 2);
    EXPECT_GT(first[0].toInt(), 20);
    evaluate(u"window.cvFrames = 0; (function count() { if (++window.cvFrames < 6) requestAnimationFrame(count); })();"
             " true"_s);
    ASSERT_TRUE(waitForPage(u"window.cvFrames >= 6"_s));
    EXPECT_EQ(evaluate(orbPicture).toList().value(1).toString(), first[1].toString());

    // The live timer writes its text, no rolling glyphs.
    evaluate(u"Date.now = function () { return Number(document.querySelector('.worked-separator[data-live=\"1\"]')"
             ".getAttribute('data-started-at')) + 600000; }; cvUpdateWorkedTimers(); true"_s);
    EXPECT_EQ(evaluate(u"(function () { const label = document.querySelector('.worked-separator[data-live=\"1\"]"
                       " .worked-duration'); return label.children.length + ':' + label.textContent; })()"_s)
                  .toString(),
        u"0:10m 0s"_s);
}

TEST_F(PageScriptTest, ReducedMotion_GrownAnswerTextShowsAtOnce)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Write"_s), assistant(u"A1"_s, u"First words"_s) };
    show(thread(messages));
    recordAfterEveryPatch(u"Array.from(document.querySelectorAll('#cv-streaming-msg .cv-assistant-reveal-run'))"
                          ".map((run) => [run.textContent, getComputedStyle(run).opacity,"
                          " run.style.getPropertyValue('--cv-assistant-wave-delay')])"_s);
    messages.last().text = u"First words and more"_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"window.cvPatchCount === 1"_s));
    const QJsonArray runs = afterPatch().toArray();
    ASSERT_EQ(runs.size(), 1) << "the new text is one unit";
    EXPECT_EQ(runs.at(0).toArray().at(0).toString(), u"and more"_s);
    EXPECT_EQ(runs.at(0).toArray().at(1).toString(), u"1"_s) << "shown at once";
    EXPECT_EQ(runs.at(0).toArray().at(2).toString(), u"0ms"_s) << "no ripple";
}

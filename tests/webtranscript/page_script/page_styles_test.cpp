// The page's styles as the engine computes them, the desktop's reduced-motion wish reaching the
// page, and the thinking orb on its canvas.

#include "page_script_fixture.h"
#include "rich_thread.h"
#include "ui/effects/motion_preferences.h"

using namespace Qt::StringLiterals;

namespace {

struct StyleCase {
    const char *name;
    const char *selector;
    const char *property;
    const char *value;
};

// Pixels of the first thinking orb's canvas that are not transparent, and its picture as a data URL.
const QString orbPicture = uR"((function () {
    const canvas = document.querySelector('canvas[data-cv-thinking-orb="1"]');
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let drawn = 0;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn += 1;
    return [drawn, canvas.toDataURL(), canvas.width];
})())"_s;

} // namespace

TEST_F(PageScriptTest, ComputedStyles_FollowThePageStyleSheet)
{
    m_view->resize(900, 2400);
    show(RichThread::content({}, true));
    ASSERT_TRUE(evaluate(u"document.querySelectorAll('details.timeline-edit-disclosure').forEach((d) => d.open = true);"
                         " true"_s)
                    .toBool());
    const StyleCase cases[] = {
        { "UserContentWidth", ".row.user .content", "max-width", "540px" },
        { "AddedDiffLine", ".diff-line.add", "background-color", "rgba(31, 157, 91, 0.14)" },
        { "DeletedDiffAccent", ".diff-line.del .diff-accent", "background-color", "rgb(208, 72, 72)" },
        { "AssistantText", ".row.assistant .content", "color", "rgba(255, 255, 255, 0.94)" },
        { "AssistantCodePalette", ".row.assistant .content", "--cv-code-keyword", " rgb(122, 168, 250)" },
        { "RowGap", ".row", "margin-bottom", "12px" },
        { "ColumnPadding", ".transcript", "padding-left", "14px" },
        { "BubbleRadius", ".row.user.bubble .content:not(.detached-attachments)", "border-radius", "16px" },
        { "BlueBubbleFill", ".row.user.reasoning-blue.bubble", "--cv-user-bubble-fill",
            " linear-gradient(90deg, rgb(24, 112, 246), rgb(37, 180, 246))" },
        { "AnswerHasNoBox", ".cv-assistant-response", "display", "contents" },
        { "WorkedSeparator", ".worked-separator", "margin-top", "22px" },
        { "OrbSize", ".thinking-orb", "width", "20px" },
        { "LightboxHidden", "#lightbox", "display", "none" },
        { "VisualisationCard", ".cv-viz", "border-radius", "20px" },
        { "PlanLabelBeforeTicked", ".cv-probe-plan .plan-expand-label", "content", "\"Expand plan\"" },
    };
    evaluate(
        u"const probe = document.createElement('div'); probe.className = 'content cv-probe-plan';"
        "probe.innerHTML = '<input type=checkbox class=plan-long-input><div class=plan-long-content></div>"
        "<label class=plan-expand-label></label>'; document.querySelector('.transcript').appendChild(probe); true"_s);
    for (const StyleCase &c : cases) {
        const QString pseudo = QLatin1StringView(c.name) == "PlanLabelBeforeTicked"_L1 ? u"'::before'"_s : u"null"_s;
        EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector(%1), %2).getPropertyValue(%3)"_s.arg(
                               TranscriptDocument::scriptLiteral(QString::fromLatin1(c.selector)), pseudo,
                               TranscriptDocument::scriptLiteral(QString::fromLatin1(c.property))))
                      .toString(),
            QString::fromLatin1(c.value))
            << c.name;
    }
    evaluate(u"document.querySelector('.cv-probe-plan .plan-long-input').checked = true; true"_s);
    EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector('.cv-probe-plan .plan-expand-label'), '::before')"
                       ".content"_s)
                  .toString(),
        u"\"Show less\""_s);

    // A long message's card is the bubble: no bubble fill or tail around it.
    EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector('[data-cv-long-message]').closest('.content'))"
                       ".backgroundImage"_s)
                  .toString(),
        u"none"_s);
    EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector('[data-cv-long-message]').closest('.content'),"
                       " '::after').display"_s)
                  .toString(),
        u"none"_s);
}

TEST_F(PageScriptTest, ThinkingOrb_DrawsAndMoves)
{
    show(RichThread::content({}, true));
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('canvas[data-cv-thinking-orb]').__cvThinkingOrb"_s));
    const QVariantList first = evaluate(orbPicture).toList();
    ASSERT_EQ(first.size(), 3);
    EXPECT_GT(first[0].toInt(), 20) << "the orb's dots are drawn";
    EXPECT_EQ(first[2].toInt(), evaluate(u"Math.round(20 * Math.min(2, window.devicePixelRatio || 1))"_s).toInt());
    // The figure turns from frame to frame.
    EXPECT_TRUE(waitForPage(orbPicture + u"[1] !== "_s + TranscriptDocument::scriptLiteral(first[1].toString())));

    // Every state draws its figure, an unknown one as "working".
    const QVariantList states = evaluate(uR"((function () {
        const canvas = document.createElement("canvas");
        canvas.setAttribute("data-cv-thinking-orb", "1");
        document.body.appendChild(canvas);
        return ["working", "searching", "solving", "listening", "connecting", "weaving", "composing", "breathing",
            "shaping", "unheard-of"].map((state) => {
            canvas.setAttribute("data-orb-state", state);
            cvBindThinkingOrbs(canvas);
            const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            let drawn = 0;
            for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) drawn += 1;
            return drawn;
        });
    })())"_s)
                                    .toList();
    ASSERT_EQ(states.size(), 10);
    for (qsizetype i = 0; i < states.size(); ++i)
        EXPECT_GT(states[i].toInt(), 10) << "state " << i;
}

TEST_F(PageScriptTest, DesktopReducedMotion_ReachesThePageAndStillsIt)
{
    struct Restore {
        ~Restore() { MotionPreferences::instance().setReduceMotion(false); }
    } restore;
    MotionPreferences::instance().setReduceMotion(true);
    show(RichThread::content({}, true));
    EXPECT_TRUE(evaluate(u"document.documentElement.classList.contains('cv-reduce-motion')"_s).toBool());
    EXPECT_EQ(evaluate(u"getComputedStyle(document.querySelector('.cv-viz-skeleton span')).animationName"_s).toString(),
        u"none"_s);
    const QString still = evaluate(orbPicture).toList().value(1).toString();
    evaluate(u"window.cvFrames = 0; (function count() { if (++window.cvFrames < 4) requestAnimationFrame(count); })();"
             " true"_s);
    ASSERT_TRUE(waitForPage(u"window.cvFrames >= 4"_s));
    EXPECT_EQ(evaluate(orbPicture).toList().value(1).toString(), still) << "a still figure";

    // The wish changes while the page is shown.
    MotionPreferences::instance().setReduceMotion(false);
    EXPECT_TRUE(waitForPage(u"!document.documentElement.classList.contains('cv-reduce-motion')"_s));
    EXPECT_TRUE(waitForPage(orbPicture + u"[1] !== "_s + TranscriptDocument::scriptLiteral(still)));
}

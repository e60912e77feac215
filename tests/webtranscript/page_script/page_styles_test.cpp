// The page's styles as the engine computes them, the desktop's reduced-motion wish and the
// window's plain effects reaching the page, and the thinking orb on its canvas.

#include "page_script_fixture.h"
#include "rich_thread.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "wait_until.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using PageFixtures::assistant;
using PageFixtures::user;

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

// The newest reveal unit of the streaming row (a word, or a run where the reveal only fades) as it
// is drawn 60 ms into its reveal (its animations held there).
const QString revealingWord = uR"((function () {
    const words = document.querySelectorAll(
        "#cv-streaming-msg :is(.cv-assistant-reveal-word, .cv-assistant-reveal-run).cv-assistant-reveal-active");
    const word = words[words.length - 1];
    const animations = word.getAnimations();
    animations.forEach((animation) => {
        animation.pause();
        animation.currentTime = animation.effect.getComputedTiming().delay + 60;
    });
    const style = getComputedStyle(word);
    // How much of the word shows, whether its opacity or its text colour (against the colour of the
    // text around it) carries the fade.
    const alpha = (element) => {
        const channels = getComputedStyle(element).color.match(/[\d.]+/g).map(Number);
        return channels.length > 3 ? channels[3] : 1;
    };
    const shown = Number(style.opacity) * alpha(word) / alpha(word.parentElement);
    // The glint over the word: a pseudo-element that draws, hidden or never given one.
    const after = getComputedStyle(word, "::after");
    const glint = after.display !== "none" && after.content !== "none" && after.content !== "normal";
    return { text: word.textContent, run: word.classList.contains("cv-assistant-reveal-run"),
        animations: animations.length, shown: shown,
        filter: style.filter, transform: style.transform, glint: glint };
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
        { "BorderBoxSizing", ".row.user .content", "box-sizing", "border-box" },
        { "FirstListItemFlush", ".row.assistant .content li:first-child", "margin-top", "0px" },
        { "LaterListItemSpaced", ".row.assistant .content li:nth-child(2)", "margin-top", "6px" },
        { "PlanLabelBeforeTicked", ".cv-probe-plan .plan-expand-label", "content", "\"Expand plan\"" },
        // A table's alignment row: ":-:" centres the column, heading included.
        { "CentredColumn", ".cv-table-wrap td.align-center", "text-align", "center" },
        { "CentredHeading", ".cv-table-wrap th.align-center", "text-align", "center" },
        { "LeftColumn", ".cv-table-wrap td.align-left", "text-align", "left" },
        // What was sent is shown as it was typed: "hello" is not made "Hello".
        { "BubbleKeepsItsFirstLetter", ".row.user.bubble .content", "text-transform", "none" },
    };
    evaluate(
        u"const probe = document.createElement('div'); probe.className = 'content cv-probe-plan';"
        "probe.innerHTML = '<input type=checkbox class=plan-long-input><div class=plan-long-content></div>"
        "<label class=plan-expand-label></label>'; document.querySelector('.transcript').appendChild(probe); true"_s);
    for (const StyleCase &c : cases) {
        const QLatin1StringView name(c.name);
        const QString pseudo = name == "PlanLabelBeforeTicked"_L1 ? u"'::before'"_s
            : name == "BubbleKeepsItsFirstLetter"_L1              ? u"'::first-letter'"_s
                                                                  : u"null"_s;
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

// An entrance holds its first frame through its delay and, once it ends, leaves nothing in effect:
// an opacity animation kept at its last frame holds the element just under full opacity, which makes
// a streaming row holding fading code blocks a layer as high as the whole answer.
TEST_F(PageScriptTest, Entrances_HoldTheirFirstFrameAndLeaveNothingInEffect)
{
    show(RichThread::content({}, true));
    const char *const entrances[]
        = { "row entry-animate", "row assistant entry-animate cv-assistant-response-enter", "cv-fade-fragment" };
    for (const bool plainEffects : { false, true }) {
        for (const char *classes : entrances) {
            // The opacity through the delay, the animations left once it ends, the opacity then.
            const QString seen = evaluate(uR"((function (classes, plain) {
                document.documentElement.classList.remove("cv-reduce-motion");
                document.documentElement.classList.toggle("cv-plain-effects", plain);
                const element = document.createElement("div");
                element.className = classes;
                element.textContent = "Entering";
                element.style.animationDelay = "10s";
                document.querySelector(".transcript").appendChild(element);
                const waiting = getComputedStyle(element).opacity;
                element.getAnimations().forEach((animation) => animation.finish());
                const seen = [waiting, element.getAnimations().length, getComputedStyle(element).opacity];
                element.remove();
                return seen.join(" ");
            })(%1, %2))"_s.arg(TranscriptDocument::scriptLiteral(QString::fromLatin1(classes)),
                                              plainEffects ? u"true"_s : u"false"_s))
                                     .toString();
            EXPECT_EQ(seen, u"0 0 1"_s) << classes << (plainEffects ? " (plain)" : "");
        }
    }
}

// A revealed word, run or block is legible in the first frame of its reveal (its motion may go on):
// opaque and coloured enough to read, blurred by no more than a pixel; with filters and without.
TEST_F(PageScriptTest, AnswerReveal_IsLegibleFromItsFirstFrame)
{
    show(RichThread::content({}, true));
    const char *const reveals[]
        = { "cv-assistant-reveal-word", "cv-assistant-reveal-run", "cv-assistant-reveal-block" };
    for (const bool plainEffects : { false, true }) {
        for (const char *reveal : reveals) {
            const QVariantMap first = evaluate(uR"((function (reveal, plain) {
                document.documentElement.classList.remove("cv-reduce-motion");
                document.documentElement.classList.toggle("cv-plain-effects", plain);
                const element = document.createElement("span");
                element.className = reveal + " cv-assistant-reveal-active";
                element.textContent = "Legible";
                document.querySelector(".transcript").appendChild(element);
                const animations = element.getAnimations();
                animations.forEach((animation) => { animation.pause(); animation.currentTime = 0; });
                const style = getComputedStyle(element);
                const blur = /blur\(([\d.]+)px\)/.exec(style.filter);
                const alpha = /rgba\([^)]*,\s*([\d.]+)\)/.exec(style.color);
                const seen = { animations: animations.length, opacity: parseFloat(style.opacity),
                    blur: blur ? parseFloat(blur[1]) : 0, alpha: alpha ? parseFloat(alpha[1]) : 1 };
                element.remove();
                return seen;
            })(%1, %2))"_s.arg(TranscriptDocument::scriptLiteral(QString::fromLatin1(reveal)),
                                                   plainEffects ? u"true"_s : u"false"_s))
                                          .toMap();
            const std::string where = std::string(reveal) + (plainEffects ? " (plain)" : "");
            ASSERT_GT(first.value(u"animations"_s).toInt(), 0) << where;
            EXPECT_GE(first.value(u"opacity"_s).toDouble(), 0.6) << where;
            EXPECT_GE(first.value(u"alpha"_s).toDouble(), 0.6) << where;
            EXPECT_LE(first.value(u"blur"_s).toDouble(), 1.0) << where;
        }
    }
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

// A page with no orb left asks for no animation frames (each would redraw the window around the
// page), and an orb bound later turns again.
TEST_F(PageScriptTest, ThinkingOrb_FramesOnlyWhileAnOrbShows)
{
    // Counts the frames the page asks for over the last 20 of the next 40 frames, when what a
    // render asks for once is over; the test's own counter is not counted.
    const QString countFrames = uR"((function () {
        if (!window.cvCountFrames) {
            const ask = window.requestAnimationFrame.bind(window);
            window.cvAsked = 0;
            window.requestAnimationFrame = function (callback) {
                if (callback !== window.cvTick) window.cvAsked += 1;
                return ask(callback);
            };
            window.cvTick = function () {
                window.cvTicks += 1;
                if (window.cvTicks === 20) window.cvAskedBefore = window.cvAsked;
                if (window.cvTicks === 40) window.cvAskedSteady = window.cvAsked - window.cvAskedBefore;
                else ask(window.cvTick);
            };
            window.cvCountFrames = true;
        }
        window.cvTicks = 0;
        window.cvAskedSteady = undefined;
        window.requestAnimationFrame.call(window, window.cvTick);
        return true;
    })())"_s;
    const auto framesAskedInSteadyState = [&] {
        evaluate(countFrames);
        return waitForPage(u"window.cvAskedSteady !== undefined"_s) ? evaluate(u"window.cvAskedSteady"_s).toInt() : -1;
    };

    show(RichThread::content({}, true));
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('canvas[data-cv-thinking-orb]').__cvThinkingOrb"_s));
    EXPECT_GE(framesAskedInSteadyState(), 15) << "a working run's orb turns from frame to frame";

    show(RichThread::content({}, false));
    ASSERT_TRUE(waitForPage(u"!document.querySelector('canvas[data-cv-thinking-orb]')"_s));
    // A late layout (a scroll, a resize) may ask for one frame of its own; an orb's loop would ask
    // for one every frame, so the page comes to a stretch of frames that asks for none.
    EXPECT_TRUE(waitUntil([&] { return framesAskedInSteadyState() == 0; }, 30s))
        << "frames asked for with no orb on the page";

    show(RichThread::content({}, true));
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('canvas[data-cv-thinking-orb]')"_s));
    const QString first = evaluate(orbPicture).toList().value(1).toString();
    EXPECT_TRUE(waitForPage(orbPicture + u"[1] !== "_s + TranscriptDocument::scriptLiteral(first)))
        << "the orb of a new run turns";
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

// Where the window draws without a GPU the answer's new text fades in as one run, without blur,
// glow, shimmer or tilt; with a GPU each word keeps a box of its own with them; reduced motion still
// shows the new text at once, as a run.
TEST_F(PageScriptTest, WindowWithoutGpu_AnswerWordsFadeWithoutFilters)
{
    struct Restore {
        bool plain = RenderCapabilities::instance().usesPlainEffects();
        ~Restore()
        {
            RenderCapabilities::instance().setUsesPlainEffects(plain);
            MotionPreferences::instance().setReduceMotion(false);
        }
    } restore;
    RenderCapabilities::instance().setUsesPlainEffects(true);
    QList<ChatMessage> messages{ user(u"U1"_s, u"Write"_s), assistant(u"A1"_s, u"First"_s) };
    show(thread(messages));
    EXPECT_TRUE(evaluate(u"document.documentElement.classList.contains('cv-plain-effects')"_s).toBool());
    recordAfterEveryPatch(revealingWord);
    const auto grow = [&](const QString &word) {
        messages.last().text += u' ' + word;
        const int before = patchCount();
        update(thread(messages));
        EXPECT_TRUE(waitForPage(u"window.cvPatchCount === %1"_s.arg(before + 1)));
        const QJsonObject drawn = afterPatch().toObject();
        EXPECT_EQ(drawn.value("text"_L1).toString(), word);
        return drawn;
    };

    QJsonObject drawn = grow(u"plain"_s);
    EXPECT_TRUE(drawn.value("run"_L1).toBool());
    EXPECT_EQ(drawn.value("filter"_L1).toString(), u"none"_s);
    EXPECT_EQ(drawn.value("transform"_L1).toString(), u"none"_s);
    EXPECT_FALSE(drawn.value("glint"_L1).toBool());
    EXPECT_GT(drawn.value("shown"_L1).toDouble(), 0.05) << "fading in";
    EXPECT_LT(drawn.value("shown"_L1).toDouble(), 0.95) << "fading in";

    // The window's answer changes while the page is shown.
    RenderCapabilities::instance().setUsesPlainEffects(false);
    ASSERT_TRUE(waitForPage(u"!document.documentElement.classList.contains('cv-plain-effects')"_s));
    drawn = grow(u"full"_s);
    EXPECT_FALSE(drawn.value("run"_L1).toBool()) << "a word of its own";
    EXPECT_TRUE(drawn.value("filter"_L1).toString().contains(u"blur("_s))
        << drawn.value("filter"_L1).toString().toStdString();
    EXPECT_TRUE(drawn.value("transform"_L1).toString().startsWith(u"matrix3d("_s))
        << drawn.value("transform"_L1).toString().toStdString();
    EXPECT_TRUE(drawn.value("glint"_L1).toBool());

    RenderCapabilities::instance().setUsesPlainEffects(true);
    MotionPreferences::instance().setReduceMotion(true);
    ASSERT_TRUE(waitForPage(u"document.documentElement.classList.contains('cv-reduce-motion')"
                            " && document.documentElement.classList.contains('cv-plain-effects')"_s));
    drawn = grow(u"still"_s);
    EXPECT_TRUE(drawn.value("run"_L1).toBool());
    EXPECT_EQ(drawn.value("animations"_L1).toInt(), 0);
    EXPECT_EQ(drawn.value("shown"_L1).toDouble(), 1.0);
}

// The shadow of a user bubble of each tint ends within the gap above the answer beneath: the page
// draws the bubble after the rows around it, so a longer shadow lies over the answer's first lines
// and greys them.
TEST_F(PageScriptTest, UserBubbleShadow_EndsAboveTheAnswerBeneath)
{
    QList<ChatMessage> messages;
    for (const char *tint : { "", "reasoning-blue", "reasoning-purple", "gauntlet" }) {
        ChatMessage asked = user(u"U"_s + QString::fromLatin1(tint), u"Which files changed?"_s);
        if (QLatin1StringView(tint) == "reasoning-blue"_L1)
            asked.reasoningEffort = ClaudeEffort::High;
        else if (QLatin1StringView(tint) == "reasoning-purple"_L1)
            asked.reasoningEffort = ClaudeEffort::Max;
        else if (QLatin1StringView(tint) == "gauntlet"_L1)
            asked.executionMode = ChatExecutionMode::Gauntlet;
        messages.append(asked);
        messages.append(assistant(u"A"_s + QString::fromLatin1(tint), u"Two files changed: a.txt and b.txt."_s));
    }
    show(thread(messages));
    // Per bubble: its tint classes, how far below its box its shadows reach (offset, blur and spread
    // of each outer shadow), and the space between its box and the first line of the row below.
    const QVariantList bubbles = evaluate(uR"((function () {
        return Array.from(document.querySelectorAll(".row.user.bubble")).map((row) => {
            const content = row.querySelector(".content");
            let reach = 0;
            const shadows = getComputedStyle(content).boxShadow.split(/,(?![^(]*\))/);
            shadows.filter((shadow) => !shadow.includes("inset")).forEach((shadow) => {
                const lengths = (shadow.replace(/rgba?\([^)]*\)/, "").match(/-?[\d.]+px/g) || []).map(parseFloat);
                reach = Math.max(reach, (lengths[1] || 0) + (lengths[2] || 0) + (lengths[3] || 0));
            });
            const next = row.nextElementSibling;
            const text = next.querySelector("p") || next;
            const room = text.getClientRects()[0].top - content.getBoundingClientRect().bottom;
            return [row.className, reach, room];
        });
    })())"_s)
                                     .toList();
    ASSERT_EQ(bubbles.size(), 4);
    for (const QVariant &bubble : bubbles) {
        const QVariantList seen = bubble.toList();
        EXPECT_GT(seen[2].toDouble(), 0) << seen[0].toString().toStdString();
        EXPECT_LE(seen[1].toDouble(), seen[2].toDouble())
            << seen[0].toString().toStdString() << ": the shadow reaches " << seen[1].toDouble() << "px, the answer "
            << seen[2].toDouble() << "px below";
    }
}

// An image from the web, which the page never loads, shows as a quiet placeholder with its alt text
// (and says so to a screen reader), not as a broken frame; a picture the page can load stays one.
TEST_F(PageScriptTest, RemoteImage_ShowsAPlaceholderWithItsAltText)
{
    const QString pixel
        = u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR4nGNgYAAAAAMAASsJTYQAAAAASUVORK5CYII="_s;
    show(thread({ user(u"U"_s, u"Show the chart"_s),
        assistant(
            u"A"_s, u"Here: ![Build times by week](https://example.com/chart.png) and ![dot]("_s + pixel + u")"_s) }));
    ASSERT_TRUE(
        waitForPage(u"Array.from(document.images).filter((i) => i.closest('.row')).every((i) => i.complete)"_s));
    const QVariantList seen = evaluate(uR"((function () {
        const row = document.querySelector('.row[data-message-id="A"]');
        const broken = Array.from(row.querySelectorAll("img")).filter((img) => img.naturalWidth === 0).length;
        const placeholder = row.querySelector(".cv-image-placeholder");
        const box = placeholder ? placeholder.getBoundingClientRect() : { width: 0, height: 0 };
        return [broken, row.querySelectorAll("img").length, placeholder ? placeholder.innerText : "",
            placeholder ? placeholder.getAttribute("aria-label") : "", box.width > 20 && box.height > 8 && box.height < 40];
    })())"_s)
                                  .toList();
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0].toInt(), 0) << "no broken image frame";
    EXPECT_EQ(seen[1].toInt(), 1) << "the inline picture stays an image";
    EXPECT_EQ(seen[2].toString(), u"Build times by week"_s);
    EXPECT_EQ(seen[3].toString(), u"Image: Build times by week"_s);
    EXPECT_TRUE(seen[4].toBool()) << "a small chip in the line";
}

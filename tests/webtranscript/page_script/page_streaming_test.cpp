// The page half of streaming: the streaming row is morphed in place, grown text becomes reveal
// spans of exactly the new text (one a text node where the reveal only fades, as it does here), and the page converges
// on the DOM a full render gives; the entrance of a new page and the just-sent message's flight.

#include "page_script_fixture.h"
#include "ui/webtranscript/transcript_document.h"
#include "virtual_clock.h"
#include "wait_until.h"
#include "web_engine_test_support.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using PageFixtures::assistant;
using PageFixtures::user;

namespace {

// What a patch left in the streaming row: whether it is the row marked before, the texts of its
// reveal runs, whether all of them are started, whether any word has a span of its own, and its
// fading fragments.
const QString rowAfterPatch = uR"({
    same: document.getElementById("cv-streaming-msg") === window.cvMarkedRow,
    runs: Array.from(document.querySelectorAll("#cv-streaming-msg .cv-assistant-reveal-run"))
        .map((run) => run.textContent),
    allActive: Array.from(document.querySelectorAll("#cv-streaming-msg .cv-assistant-reveal-run"))
        .every((run) => run.classList.contains("cv-assistant-reveal-active")),
    delays: Array.from(document.querySelectorAll("#cv-streaming-msg .cv-assistant-reveal-run"))
        .map((run) => run.style.getPropertyValue("--cv-assistant-wave-delay")),
    words: document.querySelectorAll("#cv-streaming-msg .cv-assistant-reveal-word").length,
    fading: document.querySelectorAll("#cv-streaming-msg .cv-fade-fragment, #cv-streaming-msg .cv-fade-text-fragment")
        .length
})"_s;

QStringList strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &value : array.toArray())
        out.append(value.toString());
    return out;
}

// A long answer's start: sixty short paragraphs.
QString sixtyParagraphs()
{
    QString text;
    for (int paragraph = 1; paragraph <= 60; ++paragraph)
        text += u"Paragraph %1 says a little about the tokenizer.\n\n"_s.arg(paragraph);
    return text;
}

} // namespace

TEST_F(PageScriptTest, GrowingAnswer_KeepsTheRowAndRevealsExactlyTheNewText)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Write a haiku"_s), assistant(u"A1"_s, u"Autumn moonlight"_s) };
    show(thread(messages));
    evaluate(u"window.cvMarkedRow = document.getElementById('cv-streaming-msg'); true"_s);
    recordAfterEveryPatch(rowAfterPatch);

    messages.last().text = u"Autumn moonlight falls on the pond"_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"window.cvPatchCount === 1"_s));
    QJsonObject after = afterPatch().toObject();
    EXPECT_TRUE(after.value("same"_L1).toBool());
    EXPECT_EQ(strings(after.value("runs"_L1)), QStringList{ u"falls on the pond"_s }) << "one unit, not a word each";
    EXPECT_EQ(after.value("words"_L1).toInt(), 0);
    EXPECT_TRUE(after.value("allActive"_L1).toBool());

    // The next patch turns the earlier text back into plain text: only the newest is revealed.
    messages.last().text = u"Autumn moonlight falls on the pond tonight"_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"window.cvPatchCount === 2"_s));
    after = afterPatch().toObject();
    EXPECT_TRUE(after.value("same"_L1).toBool());
    EXPECT_EQ(strings(after.value("runs"_L1)), QStringList{ u"tonight"_s });
    EXPECT_EQ(after.value("fading"_L1).toInt(), 0) << "answer text is revealed, not faded";

    // Once the reveal has run its course the row is plain again, as a full render would draw it.
    ASSERT_TRUE(waitForPage(u"!document.querySelector('#cv-streaming-msg [data-cv-text-fragment]')"_s));
    EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));
}

// A run's answer streams into the run's own row as the user will keep reading it: through patches of
// the same row, its heading, its numbered list with the nested bullet and its table are there while
// the run is live, with its words revealed as they come.
TEST_F(PageScriptTest, LiveRunAnswer_StreamsFormattedIntoTheRunsRow)
{
    const QString answer
        = u"# Release plan\n\n1. Build the packages\n   - check the signatures\n2. Publish the notes\n\n"
          u"| Step | Owner |\n|:--|--:|\n| Build | Ada |\n\nThe rest follows."_s;
    show(liveRunThread(answer.first(20)));
    evaluate(u"window.cvMarkedRow = document.getElementById('cv-streaming-msg'); true"_s);
    recordAfterEveryPatch(u"document.querySelectorAll('#cv-streaming-msg .cv-assistant-reveal-run').length"_s);
    for (qsizetype end = 60; end < answer.size(); end += 40) {
        const int before = patchCount();
        update(liveRunThread(answer.first(end)));
        ASSERT_TRUE(waitUntil([&] { return patchCount() > before; }));
    }
    update(liveRunThread(answer));
    ASSERT_TRUE(waitForPage(u"(document.querySelector('#cv-streaming-msg .cv-assistant-response') || {}).textContent"
                            " && document.querySelector('#cv-streaming-msg .cv-assistant-response').textContent"
                            ".includes('The rest follows.')"_s));
    const QVariantMap seen = evaluate(uR"((function () {
        const answer = document.querySelector("#cv-streaming-msg .cv-assistant-response");
        const texts = (selector) => Array.from(answer.querySelectorAll(selector)).map((e) => e.textContent.trim());
        return { same: document.getElementById("cv-streaming-msg") === window.cvMarkedRow,
            headings: texts("h1"), nested: texts("ol > li > ul > li"), cells: texts("th, td"),
            live: !!document.querySelector('.worked-separator[data-live="1"]'),
            status: !!document.querySelector("#cv-streaming-msg .run-live-status"), text: answer.textContent };
    })())"_s)
                                 .toMap();
    EXPECT_TRUE(seen.value(u"same"_s).toBool()) << "patched in place";
    EXPECT_TRUE(seen.value(u"live"_s).toBool()) << "the run still works";
    EXPECT_FALSE(seen.value(u"status"_s).toBool()) << "no \"Thinking\" under the answer it writes";
    EXPECT_GT(patchCount(), 0);
    EXPECT_EQ(seen.value(u"headings"_s).toStringList(), QStringList{ u"Release plan"_s });
    EXPECT_EQ(seen.value(u"nested"_s).toStringList(), QStringList{ u"check the signatures"_s });
    EXPECT_EQ(seen.value(u"cells"_s).toStringList(), (QStringList{ u"Step"_s, u"Owner"_s, u"Build"_s, u"Ada"_s }));
    EXPECT_FALSE(seen.value(u"text"_s).toString().contains(u"|:--"_s));
}

// A new chat's answer is readable as its first words arrive: neither the row's entrance nor the hold
// of the replies while the first message flies in keeps it faint, and the hold's release fades in
// the other rows but not the answer already shown.
TEST_F(PageScriptTest, FirstWordsOfAnAnswer_ShowAtOnceThroughEntranceAndHold)
{
    show(liveRunThread(QString()));
    // The row enters while the replies are held behind the first message.
    evaluate(u"cvSetSeismicPresentation('U1', true, false);"
             " document.getElementById('cv-streaming-msg').classList.add('entry-animate'); true"_s);
    const QString shown = u"(function () { const row = document.getElementById('cv-streaming-msg');"
                          " const style = getComputedStyle(row);"
                          " return style.visibility === 'visible' && style.opacity === '1' && !row.inert"
                          " && !row.classList.contains('entry-animate'); })()"_s;
    EXPECT_FALSE(evaluate(shown).toBool()) << "held before the answer has text";

    recordAfterEveryPatch(u"true"_s);
    const int before = patchCount();
    update(liveRunThread(u"The first words"_s));
    ASSERT_TRUE(waitUntil([&] { return patchCount() > before; }));
    EXPECT_TRUE(evaluate(shown).toBool());
    EXPECT_EQ(evaluate(u"getComputedStyle(cvFindMessageRow('U1')).visibility"_s).toString(), u"visible"_s);

    evaluate(u"cvSetSeismicPresentation('', false, false); true"_s);
    EXPECT_TRUE(evaluate(shown).toBool());
    EXPECT_EQ(evaluate(u"document.getElementById('cv-streaming-msg').getAnimations().length"_s).toInt(), 0)
        << "no fade over the answer already shown";
}

// Runs on one line (here each bold word's text is a run of its own) ripple in.
TEST_F(PageScriptTest, RunsOnOneLine_RippleByTwoMillisecondsUpToTheTwelfth)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Count"_s), assistant(u"A1"_s, u"Go:"_s) };
    show(thread(messages));
    recordAfterEveryPatch(rowAfterPatch);
    messages.last().text = u"Go: **a** **b** **c** **d** **e** **f** **g** **h** **i** **j** **k** **l** **m** **n**"_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"window.cvPatchCount === 1"_s));
    EXPECT_EQ(strings(afterPatch().toObject().value("delays"_L1)),
        (QStringList{ u"0ms"_s, u"2ms"_s, u"4ms"_s, u"6ms"_s, u"8ms"_s, u"10ms"_s, u"12ms"_s, u"14ms"_s, u"16ms"_s,
            u"18ms"_s, u"20ms"_s, u"22ms"_s, u"24ms"_s, u"24ms"_s }));
}

// (The engine writes the one-decimal values back without a trailing ".0".)
// Lines are grouped into bands (three lines each from seven lines on, else two), bands follow each
// other by at most 64 ms and the whole sweep by at most 950 ms; lines within a band 12 ms apart.
TEST_F(PageScriptTest, ManyLines_SweepInBandsWithinTheCap)
{
    show(thread({ user(u"U1"_s, u"Lines"_s) }));
    const auto lineDelays = [&](int lines) {
        return evaluate(uR"((function () {
            const root = document.createElement("div");
            root.innerHTML = Array.from({ length: %1 }, (_, i) => "w" + i).join("<br>");
            document.body.appendChild(root);
            cvWrapAssistantText(root);
            cvActivateAssistantLineReveal(root);
            const delays = Array.from(root.querySelectorAll(".cv-assistant-reveal-run"))
                .map((run) => run.style.getPropertyValue("--cv-assistant-wave-delay"));
            root.remove();
            return delays;
        })())"_s.arg(lines))
            .toStringList();
    };
    EXPECT_EQ(lineDelays(8),
        (QStringList{ u"0ms"_s, u"12ms"_s, u"24ms"_s, u"64ms"_s, u"76ms"_s, u"88ms"_s, u"128ms"_s, u"140ms"_s }));
    const QStringList fifty = lineDelays(50);
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(fifty[3], u"59.4ms"_s) << "17 bands: 950 / 16 = 59.375 ms apart";
    EXPECT_EQ(fifty[49], u"962ms"_s) << "the last band at 950 ms, its second line 12 ms later";
    EXPECT_EQ(lineDelays(1), QStringList{ u"0ms"_s });
}

// An answer that arrives in one large patch is revealed where the reader can see it (near the
// viewport, and near the end a following page scrolls to); far from both it simply shows.
TEST_F(PageScriptTest, LargeArrival_RevealsOnlyWhatCanBeSeen)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Tell me everything"_s), assistant(u"A1"_s, u"Start"_s) };
    show(thread(messages));
    recordAfterEveryPatch(u"Array.from(document.querySelectorAll('#cv-streaming-msg .cv-assistant-response > p'))"
                          ".map((p) => p.querySelector('.cv-assistant-reveal-run') ? 'w' : '.').join('')"_s);
    QString text = u"Start"_s;
    for (int paragraph = 1; paragraph <= 200; ++paragraph)
        text += u"\n\nParagraph %1 says a little about the tokenizer and how it reads quotes."_s.arg(paragraph);
    ASSERT_TRUE(patchNewest(messages, text));
    const QString revealed = afterPatch().toString();
    ASSERT_EQ(revealed.size(), 201);
    EXPECT_TRUE(revealed.startsWith(u".ww"_s)) << revealed.toStdString() << ": the first paragraph grew in place";
    EXPECT_TRUE(revealed.endsWith(u"www"_s)) << revealed.toStdString();
    EXPECT_TRUE(revealed.contains(u"w...."_s)) << revealed.toStdString() << ": far from both, no reveal";
}

// A patch that grows the answer by several screens reveals all the new text, but only the runs in or
// near the viewport fade in: the others show at once (no animation started for them), and every run
// keeps its place in the ripple. (Every fifth word is bold, so the paragraph grows by many runs.)
TEST_F(PageScriptTest, LongGrowth_FadesOnlyTheRunsNearTheViewport)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Tell me everything"_s), assistant(u"A1"_s, u"Start"_s) };
    show(thread(messages));
    recordAfterEveryPatch(uR"((() => {
        const height = innerHeight;
        const words = Array.from(document.querySelectorAll("#cv-streaming-msg .cv-assistant-reveal-run"));
        const far = (word) => {
            const rect = word.getBoundingClientRect();
            return rect.bottom < -height / 2 || rect.top > height * 1.5;
        };
        const alpha = (element) => {
            const channels = getComputedStyle(element).color.match(/[\d.]+/g).map(Number);
            return channels.length > 3 ? channels[3] : 1;
        };
        // The runs' animations, read at once (each element's own list would update the page's
        // animations again for every run).
        const fading = new Set(document.getAnimations().map((animation) => animation.effect.target));
        const shown = (word) => !fading.has(word) && getComputedStyle(word).opacity === "1"
            && alpha(word) === alpha(word.parentElement);
        return {
            words: words.length,
            active: words.filter((word) => word.classList.contains("cv-assistant-reveal-active")).length,
            delays: words.filter((word) => word.style.getPropertyValue("--cv-assistant-wave-delay") !== "").length,
            near: words.filter((word) => !far(word)).length,
            nearFading: words.filter((word) => !far(word) && fading.has(word)).length,
            far: words.filter(far).length,
            farShown: words.filter((word) => far(word) && shown(word)).length
        };
    })())"_s);
    QString text = u"Start"_s;
    for (int word = 1; word <= 1200; ++word)
        text += (word % 5 ? u" word%1"_s : u" **word%1**"_s).arg(word);
    ASSERT_TRUE(patchNewest(messages, text));
    const QJsonObject after = afterPatch().toObject();
    // The paragraph grew in place: a run for each text node it grew by, but for the text of the bold
    // words that entered far from the view, which simply shows.
    EXPECT_GT(after.value("words"_L1).toInt(), 240);
    EXPECT_LT(after.value("words"_L1).toInt(), 480);
    EXPECT_EQ(after.value("active"_L1).toInt(), after.value("words"_L1).toInt());
    EXPECT_EQ(after.value("delays"_L1).toInt(), after.value("words"_L1).toInt());
    EXPECT_GT(after.value("near"_L1).toInt(), 0);
    EXPECT_EQ(after.value("nearFading"_L1).toInt(), after.value("near"_L1).toInt());
    EXPECT_GT(after.value("far"_L1).toInt(), 20);
    EXPECT_EQ(after.value("farShown"_L1).toInt(), after.value("far"_L1).toInt());
}

// Patches of a long answer parse only what follows the answer elements the page already shows,
// whatever changed, and the row still ends as a full render draws it.
TEST_F(PageScriptTest, LongAnswerPatches_ParseOnlyTheChangedEndAndMatchAFullRender)
{
    const QString longText = sixtyParagraphs();
    QList<ChatMessage> messages{ user(u"U1"_s, u"Explain"_s), assistant(u"A1"_s, longText + u"The end"_s) };
    show(thread(messages));
    evaluate(u"window.cvParsed = []; const parse = window.cvParseRow;"
             "window.cvParseRow = function (html) { cvParsed.push(html.length); return parse(html); }; true"_s);
    const auto patch = [&](const QString &text) {
        messages.last().text = text;
        const QString row = TranscriptDocument::messageRowHTML(messages.last(), true, std::nullopt, false, {});
        evaluate(
            u"window.cvParsed = []; cvPatchStreamingMessage(%1); true"_s.arg(TranscriptDocument::scriptLiteral(row)));
        return row.size();
    };
    const auto parsedLengths = [&] {
        QList<int> lengths;
        for (const QVariant &length : evaluate(u"window.cvParsed"_s).toList())
            lengths.append(length.toInt());
        return lengths;
    };
    // The first patch learns where the answer's elements end in the row it was given.
    patch(longText + u"The end is near"_s);

    struct Case {
        const char *name;
        QString text;
        bool onlyTheEnd; // whether less than the whole row was parsed
    };
    const QList<Case> cases{
        { "words at the end", longText + u"The end is near, and nearer"_s, true },
        { "new elements with mark-up",
            longText
                + u"The end\n\n| a | b |\n|---|---|\n| `<div>` | 2 |\n\n- one \"quoted\"\n- <two>\n\n```\nx < y\n```"_s,
            true },
        { "an element removed at the end", longText + u"The end"_s, true },
        { "the first paragraph changed", u"Changed. "_s + longText + u"The end"_s, false },
    };
    for (const Case &patchCase : cases) {
        SCOPED_TRACE(patchCase.name);
        const int rowLength = patch(patchCase.text);
        const QList<int> parsed = parsedLengths();
        ASSERT_FALSE(parsed.isEmpty());
        if (patchCase.onlyTheEnd)
            EXPECT_LT(parsed.last(), rowLength / 4) << "parsed " << parsed.last() << " of " << rowLength;
        else
            EXPECT_EQ(parsed.last(), rowLength);
        ASSERT_TRUE(waitForPage(u"!document.querySelector('#cv-streaming-msg [data-cv-text-fragment]')"_s));
        EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));
    }
}

// A long answer keeps the elements that patches no longer change in groups of their own, which
// the engine may skip while they are away from the view and which change nothing drawn: every
// element stands where it stands without them (whatever margins meet at a group's edges), a
// skipped group takes the height its elements take, the newest words are still exactly the new
// reveal spans, and a patch that changes a settled element dissolves them.
TEST_F(PageScriptTest, LongAnswer_SettlesUnchangedElementsWithoutMovingAnything)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Explain"_s), assistant(u"A1"_s, u"Start"_s) };
    show(thread(messages));
    // Small groups, so that groups start and end at every kind of element.
    evaluate(u"window.cvMarkedRow = document.getElementById('cv-streaming-msg'); cvSettledGroupSize = 5; true"_s);
    const auto patch = [&](const QString &text) {
        messages.last().text = text;
        const QString row = TranscriptDocument::messageRowHTML(messages.last(), true, std::nullopt, false, {});
        return evaluate(u"cvPatchStreamingMessage(%1); Array.from(document.querySelectorAll("
                        "'#cv-streaming-msg .cv-assistant-reveal-run')).map((run) => run.textContent)"_s.arg(
                            TranscriptDocument::scriptLiteral(row)))
            .toStringList();
    };
    // Paragraphs, headings, lists, code and tables (their margins differ above and below), one
    // element or a few a patch.
    const QStringList kinds{ u"\n\n## Part %1\n\n- one\n- two"_s, u"\n\n```\ncode %1\n```"_s,
        u"\n\n| a | b |\n|---|---|\n| %1 | 2 |"_s, u"\n\n> Quoted %1"_s };
    QString text = u"Start"_s;
    for (int step = 1; step <= 90; ++step) {
        text += step % 3 == 0 ? kinds[(step / 3) % kinds.size()].arg(step)
                              : u"\n\nParagraph %1 says a little about the tokenizer."_s.arg(step);
        patch(text);
    }
    const QStringList newest = patch(text + u"\n\nThe last words"_s);
    EXPECT_EQ(newest, QStringList{ u"The last words"_s });

    // What a patch brings beside the answer is bound, while the answer keeps its groups.
    QString withChip = TranscriptDocument::messageRowHTML(messages.last(), true, std::nullopt, false, {});
    ASSERT_TRUE(withChip.endsWith(u"</div>\n</div>"_s));
    withChip.insert(
        withChip.size() - u"</div>\n</div>"_s.size(), u"<span data-cv-subagent=\"1\" id=\"chip\">A</span>"_s);
    evaluate(u"cvPatchStreamingMessage(%1); true"_s.arg(TranscriptDocument::scriptLiteral(withChip)));
    EXPECT_GE(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 10);
    EXPECT_TRUE(evaluate(u"document.getElementById('chip').__cvSubagentBound === true"_s).toBool());
    EXPECT_TRUE(evaluate(u"document.getElementById('cv-streaming-msg') === window.cvMarkedRow"_s).toBool());
    EXPECT_GE(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 10);
    EXPECT_TRUE(evaluate(u"Array.from(document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks'))"
                         ".every((group) => getComputedStyle(group).contentVisibility === 'auto')"_s)
                    .toBool());

    // Where every element of the answer stands in the row, with the groups and without them; the
    // row's height comes first, while the groups away from the view are skipped.
    const QString places = uR"((function () {
        const row = document.getElementById("cv-streaming-msg");
        const height = row.getBoundingClientRect().height;
        const top = row.getBoundingClientRect().top;
        const answer = row.querySelector(".cv-assistant-response");
        return [height].concat(Array.from(answer.querySelectorAll("p, h2, ul, li, pre, .cv-table-wrap, blockquote"))
            .map((element) => element.getBoundingClientRect().top - top));
    })())"_s;
    const QVariantList grouped = evaluate(places).toList();
    evaluate(u"cvDissolveSettledGroups(document.getElementById('cv-streaming-msg')); true"_s);
    EXPECT_EQ(grouped, evaluate(places).toList());

    // A window that changes size dissolves the groups (their sizes were measured at the old width).
    patch(text + u"\n\nThe last words and more"_s);
    ASSERT_GE(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 1);
    evaluate(u"window.dispatchEvent(new Event('resize')); true"_s);
    EXPECT_EQ(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 0);

    // A settled element changes: the whole answer is morphed, and ends as a full render draws it.
    patch(text + u"\n\nMore"_s);
    ASSERT_GE(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 1);
    patch(u"Changed start"_s + text.mid(5) + u"\n\nMore"_s);
    EXPECT_EQ(evaluate(u"document.querySelectorAll('#cv-streaming-msg .cv-settled-blocks').length"_s).toInt(), 0);
    ASSERT_TRUE(waitForPage(u"!document.querySelector('#cv-streaming-msg [data-cv-text-fragment]')"_s));
    EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));
}

// Patches go at the pace of the page's frames: while the page has not reported the patch it was
// sent as drawn, newer ones wait and only the newest of them goes once it does; a report of an
// earlier patch releases nothing, and a page that never reports takes the next patch after a wait.
TEST_F(PageScriptTest, PatchesWaitForThePageToDrawTheOneBefore)
{
    QList<ChatMessage> messages{ user(u"U1"_s, u"Count"_s), assistant(u"A1"_s, u"one"_s) };
    show(thread(messages));
    VirtualClock clock(QDateTime::currentDateTimeUtc());
    m_coordinator->setClock(clock);
    // The page's reports of drawn patches are held until the test lets one go.
    evaluate(u"window.cvHeldReports = []; const report = window.cvReportPatchDrawn;"
             "window.cvReportPatchDrawn = (patch) => cvHeldReports.push(patch);"
             "window.cvReleaseReport = () => report(cvHeldReports.shift()); true"_s);
    recordAfterEveryPatch(u"document.querySelector('#cv-streaming-msg .cv-assistant-response').textContent.trim()"_s);
    const WebTranscriptCoordinator::PatchPacing &pacing = m_coordinator->patchPacing();
    const auto grow = [&](const QString &text) {
        messages.last().text = text;
        update(thread(messages));
    };
    // Until the newest patch built waits for the one in the page.
    const auto newestWaits = [&] {
        const int newest = m_coordinator->state().operationGeneration;
        return waitUntil([&] { return pacing.waiting && pacing.waiting->generation == newest; });
    };

    grow(u"one two"_s);
    ASSERT_TRUE(waitForPage(u"window.cvHeldReports.length === 1"_s));
    const int first = pacing.inPage;
    EXPECT_GT(first, 0);
    grow(u"one two three"_s);
    grow(u"one two three four"_s);
    ASSERT_TRUE(newestWaits());
    EXPECT_EQ(patchCount(), 1) << "nothing more goes before the page has drawn the first";

    evaluate(u"cvReleaseReport(); true"_s);
    ASSERT_TRUE(waitForPage(u"window.cvHeldReports.length === 1"_s));
    EXPECT_EQ(patchCount(), 2) << "the patches that waited went as one";
    EXPECT_EQ(afterPatch().toString(), u"one two three four"_s);
    EXPECT_FALSE(pacing.waiting);

    grow(u"one two three four five"_s);
    ASSERT_TRUE(newestWaits());
    m_coordinator->receivePageMessage(u"cvPatchPainted", QJsonValue(first));
    EXPECT_TRUE(pacing.waiting) << "a report of an earlier patch releases nothing";
    // The page ran the patch but its report never comes: the wait runs out.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimerCount() == 1; }));
    clock.advance(std::chrono::milliseconds(WebTranscriptCoordinator::patchPaintWaitMilliseconds));
    ASSERT_TRUE(waitForPage(u"window.cvPatchCount === 3"_s));
    EXPECT_EQ(afterPatch().toString(), u"one two three four five"_s);
    m_coordinator->setClock(Clock::system());
}

// The page keeps the row of the last patch it was sent, so a patch of a long answer brings only what
// follows the start the two rows share; a page that lost that row is sent the whole row instead. Either
// way the row ends as a full render draws it.
TEST_F(PageScriptTest, LongAnswerPatchesBringOnlyTheChangedEnd)
{
    const QString longText = sixtyParagraphs();
    QList<ChatMessage> messages{ user(u"U1"_s, u"Explain"_s), assistant(u"A1"_s, longText + u"The end"_s) };
    show(thread(messages));
    evaluate(u"window.cvTails = []; const from = window.cvStreamingRowFrom;"
             "window.cvStreamingRowFrom = function (base, kept, tail, patch) {"
             " const row = from(base, kept, tail, patch); cvTails.push(row === null ? -1 : tail.length); return row; };"
             " true"_s);
    const auto grow = [&](const QString &more) {
        messages.last().text += more;
        update(thread(messages));
        return waitForPage(u"document.getElementById('cv-streaming-msg').textContent.includes(%1) &&"
                           " !document.querySelector('#cv-streaming-msg [data-cv-text-fragment]')"_s.arg(
                               TranscriptDocument::scriptLiteral(more.trimmed())));
    };
    const QString row = TranscriptDocument::messageRowHTML(messages.last(), true, std::nullopt, false, {});

    ASSERT_TRUE(grow(u" is near"_s));
    ASSERT_TRUE(grow(u", and nearer"_s));
    const QVariantList tails = evaluate(u"window.cvTails"_s).toList();
    ASSERT_FALSE(tails.isEmpty()) << "the first patch brings the whole row, the next only its end";
    EXPECT_GE(tails.last().toInt(), 0);
    EXPECT_LT(tails.last().toInt(), row.size() / 10);
    EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));

    // A page that no longer holds the row the patch was built on.
    evaluate(u"cvStreamingRow = null; cvTails = []; true"_s);
    ASSERT_TRUE(grow(u", and here"_s));
    EXPECT_EQ(evaluate(u"cvTails.join(',')"_s).toString(), u"-1"_s);
    EXPECT_TRUE(evaluate(u"cvStreamingRow !== null"_s).toBool()) << "the whole row was sent and kept";
    EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));
    ASSERT_TRUE(grow(u" at last"_s));
    EXPECT_GE(evaluate(u"cvTails[cvTails.length - 1]"_s).toInt(), 0) << "and the next patch brings its end again";
    EXPECT_EQ(streamingContentHTML(), fullRenderContentHTML(messages.last()));
}

// The row the page keeps is held as the pieces its patches brought: any part of it, taken across
// the pieces' edges, reads as the same part of the row held as one string, and the pieces are
// joined before there are many.
TEST_F(PageScriptTest, KeptRowPieces_ReadAsOneString)
{
    show(thread({ user(u"U1"_s, u"Hi"_s), assistant(u"A1"_s, u"Start"_s) }));
    const QString mismatches = evaluate(uR"((function () {
      var text = "<div>start</div>";
      var row = cvRowOf([text]);
      var wrong = [];
      var most = 0;
      for (var step = 0; step < 150; step++) {
        var kept = Math.max(0, text.length - (step * 7) % 23);
        var tail = "<p>" + step + " \u00e9\ud83d\ude00 words</p>";
        text = text.slice(0, kept) + tail;
        row = cvRowWithTail(row, kept, tail);
        most = Math.max(most, row.pieces.length);
        if (row.length !== text.length) wrong.push(step + ": length " + row.length);
        var edges = [0, kept - 3, kept, kept + 2, text.length - tail.length, text.length - 1, text.length];
        for (var a = 0; a < edges.length; a++) {
          for (var b = a; b < edges.length; b++) {
            var from = Math.max(0, Math.min(edges[a], edges[b])), to = Math.max(edges[a], edges[b]);
            if (cvRowSlice(row, from, to) !== text.slice(from, to)) wrong.push(step + ": " + from + ".." + to);
          }
        }
      }
      if (most > cvRowPieceLimit + 1) wrong.push("pieces " + most);
      if (cvRowText(row) !== text) wrong.push("text");
      return wrong.length ? wrong.slice(0, 5).join("; ") : "none";
    })())"_s)
                                   .toString();
    EXPECT_EQ(mismatches, u"none"_s);
}

// Direct patches of the streaming row, as the application's patch script calls them.
TEST_F(PageScriptTest, PatchCases_ChangeOnlyWhatTheyMust)
{
    show(thread({ user(u"U1"_s, u"Hi"_s), assistant(u"A1"_s, u"Start"_s) }));
    const auto patch = [&](const QString &inner) {
        evaluate(u"cvPatchStreamingMessage(%1); true"_s.arg(TranscriptDocument::scriptLiteral(
            u"<div id=\"cv-streaming-msg\" data-message-id=\"A1\" class=\"row assistant flat kind-plain \">"
            "<div class=\"content\">"_s
            + inner + u"</div></div>"_s)));
    };
    evaluate(u"window.cvMarkedRow = document.getElementById('cv-streaming-msg'); true"_s);

    // Nothing to morph into: the row stays as it is.
    const QString before = evaluate(u"document.getElementById('cv-streaming-msg').outerHTML"_s).toString();
    evaluate(u"cvPatchStreamingMessage('   just text   '); cvPatchStreamingMessage(''); true"_s);
    EXPECT_EQ(evaluate(u"document.getElementById('cv-streaming-msg').outerHTML"_s).toString(), before);

    // Text outside an answer that grows at its end gains one fading span with just the addition.
    patch(u"<p>Status: reading</p>"_s);
    evaluate(u"window.cvParagraph = document.querySelector('#cv-streaming-msg p'); true"_s);
    patch(u"<p>Status: reading files</p>"_s);
    EXPECT_EQ(evaluate(u"Array.from(document.querySelectorAll('#cv-streaming-msg .cv-fade-text-fragment'))"
                       ".map((s) => s.textContent).join('|')"_s)
                  .toString(),
        u" files"_s);
    EXPECT_TRUE(evaluate(u"document.querySelector('#cv-streaming-msg p') === window.cvParagraph"_s).toBool());

    // A changed tag is a new element, fading in.
    patch(u"<ul><li>one</li></ul>"_s);
    EXPECT_TRUE(evaluate(u"(function () { const list = document.querySelector('#cv-streaming-msg ul');"
                         " return !!list && list.classList.contains('cv-fade-fragment')"
                         " && !document.querySelector('#cv-streaming-msg p'); })()"_s)
                    .toBool());

    // A soft-exit element that the next patch lacks collapses out, then is gone.
    patch(u"<ul><li>one</li></ul><div class=\"run-live-status\" data-cv-soft-exit=\"1\">Working</div>"_s);
    patch(u"<ul><li>one</li></ul>"_s);
    EXPECT_TRUE(evaluate(u"(function () { const status = document.querySelector('#cv-streaming-msg .run-live-status');"
                         " return !!status && status.getAttribute('data-cv-exiting') === '1'"
                         " && status.classList.contains('cv-exit-collapse'); })()"_s)
                    .toBool());
    EXPECT_TRUE(waitForPage(u"!document.querySelector('#cv-streaming-msg .run-live-status')"_s));
    EXPECT_TRUE(evaluate(u"document.getElementById('cv-streaming-msg') === window.cvMarkedRow"_s).toBool());
}

// A visualisation keeps its frame while its key stays, even as its encoded source changes; a block
// still being written shows only its skeleton.
TEST_F(PageScriptTest, Visualisation_KeepsItsFrameWhileItsKeyStays)
{
    const QString source = u"```viz\n<p>One bar</p>\n```"_s;
    QList<ChatMessage> messages{ user(u"U1"_s, u"Draw"_s), assistant(u"A1"_s, u"```viz\n<p>One"_s) };
    show(thread(messages));
    EXPECT_TRUE(
        evaluate(u"(function () { const figure = document.querySelector('.cv-viz');"
                 " return figure.getAttribute('data-cv-viz-key') === '0-open' && !figure.querySelector('iframe')"
                 " && !!figure.querySelector('.cv-viz-skeleton'); })()"_s)
            .toBool());

    messages.last().text = source;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('.cv-viz > iframe')"_s));
    ASSERT_TRUE(waitForPage(u"document.querySelector('.cv-viz').classList.contains('is-ready')"_s));
    evaluate(u"window.cvFrame = document.querySelector('.cv-viz > iframe'); true"_s);
    const QString key = evaluate(u"document.querySelector('.cv-viz').getAttribute('data-cv-viz-key')"_s).toString();

    messages.last().text = source + u"\n\nThat is the chart."_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"document.getElementById('cv-streaming-msg').textContent.includes('the chart')"_s));
    EXPECT_TRUE(evaluate(u"document.querySelector('.cv-viz > iframe') === window.cvFrame"_s).toBool());
    EXPECT_EQ(evaluate(u"document.querySelector('.cv-viz').getAttribute('data-cv-viz-key')"_s).toString(), key);
    EXPECT_TRUE(evaluate(u"document.querySelector('.cv-viz').classList.contains('is-ready')"_s).toBool());

    // The same key with another encoded source: the frame stays, the new source is taken over (once
    // the words of the last patch are revealed: a running reveal of unchanged text is left alone).
    ASSERT_TRUE(waitForPage(u"!document.querySelector('#cv-streaming-msg .cv-assistant-reveal-active')"_s));
    evaluate(u"(function () { const row = document.getElementById('cv-streaming-msg').cloneNode(true);"
             " row.querySelector('.cv-viz').setAttribute('data-cv-viz-src', btoa('<p>Two</p>'));"
             " row.querySelector('.cv-viz > iframe').remove();"
             " cvPatchStreamingMessage(row.outerHTML); })(); true"_s);
    EXPECT_TRUE(evaluate(u"document.querySelector('.cv-viz > iframe') === window.cvFrame"_s).toBool());
    EXPECT_EQ(evaluate(u"document.querySelector('.cv-viz').getAttribute('data-cv-viz-src')"_s).toString(),
        u"PHA+VHdvPC9wPg=="_s);
}

namespace {

// A document with its send marks, built as the application builds it, for a page of its own.
QString sentDocument(EntryAnimationMode mode, int latestRows, int rowCount)
{
    TranscriptDocument::Input input;
    for (int i = 0; i < rowCount - 1; ++i)
        input.messages.append(
            i % 2 ? assistant(u"A%1"_s.arg(i), u"Answer %1"_s.arg(i)) : user(u"U%1"_s.arg(i), u"Ask"_s));
    input.messages.append(user(u"SENT"_s, u"Just sent"_s));
    input.bottomPadding = 148;
    input.transcriptMaxWidth = 760;
    input.entryAnimationMode = mode;
    input.latestAnimatedRowCount = latestRows;
    input.sendLiftOffMessageID = u"SENT"_s;
    input.sendLiftOffStartedAtMilliseconds = 1'760'000'000'000;
    return TranscriptDocument::filled(TranscriptDocument::build(input), {});
}

} // namespace

TEST(PageEntrance, LatestOnly_AnimatesTheNewestRowsFirstAndPinsTheRest)
{
    WebEngineTest::Page page;
    ASSERT_TRUE(page.load(sentDocument(EntryAnimationMode::LatestOnly, 3, 10)));
    const QVariantList rows = page.evaluate(uR"(Array.from(document.querySelectorAll(".transcript .row")).map((row) =>
        [row.classList.contains("entry-animate"), row.classList.contains("no-animate"), row.style.animationDelay]))"_s)
                                  .toList();
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].toList(), (QVariantList{ false, true, u"0s"_s })) << "row " << i + 1 << " is pinned";
    // The sent row flies instead of fading, and the rows entering with it wait for it to land.
    EXPECT_EQ(rows[7].toList(), (QVariantList{ true, false, u"0.26s"_s }));
    EXPECT_EQ(rows[8].toList(), (QVariantList{ true, false, u"0.26s"_s }));
    EXPECT_EQ(rows[9].toList(), (QVariantList{ false, false, u"0s"_s }));

    WebEngineTest::Page plain;
    TranscriptDocument::Input input;
    for (int i = 0; i < 10; ++i)
        input.messages.append(user(u"U%1"_s.arg(i), u"Row"_s));
    input.entryAnimationMode = EntryAnimationMode::LatestOnly;
    input.latestAnimatedRowCount = 3;
    ASSERT_TRUE(plain.load(TranscriptDocument::filled(TranscriptDocument::build(input), {})));
    EXPECT_EQ(plain
                  .evaluate(u"Array.from(document.querySelectorAll('.transcript .row')).slice(7)"
                            ".map((row) => row.style.animationDelay).join(' ')"_s)
                  .toString(),
        u"0.11s 0.055s 0s"_s);
}

// The page's clock is the real one; the coordinator's clock puts the send an hour ahead of it (the
// flight stands at its start) or an hour behind it (the flight is over on its first frame).
TEST_F(PageScriptTest, SendFlight_StartsAtTheComposerAndEndsWhereItIsDue)
{
    const auto sent = [&](Clock &clock, const QString &conversation) {
        m_coordinator->setClock(clock);
        WebTranscriptContent content
            = thread({ user(u"U1"_s, u"Hi"_s), assistant(u"A1"_s, u"Hello"_s), user(u"SENT"_s, u"Just sent"_s) });
        content.conversationID = conversation;
        content.renderCacheIdentity = conversation;
        content.composerSendLiftOff = ComposerSendLiftOff{ u"SENT"_s, clock.now() };
        show(content);
        return waitForPage(u"!document.querySelector('.row.cv-send-pending')"_s);
    };
    VirtualClock ahead(QDateTime::currentDateTimeUtc().addSecs(3600));
    ASSERT_TRUE(sent(ahead, u"T-ahead"_s));
    const QVariantList flight = evaluate(uR"((function () {
        const row = document.querySelector('[data-message-id="SENT"]');
        const matrix = new DOMMatrix(getComputedStyle(row).transform);
        return [row.classList.contains("cv-send-flight"), Number(row.style.opacity), matrix.m41, matrix.m42,
            matrix.a, matrix.d];
    })())"_s)
                                    .toList();
    ASSERT_EQ(flight.size(), 6);
    EXPECT_TRUE(flight[0].toBool()) << "still flying: its start lies ahead of the page's clock";
    EXPECT_DOUBLE_EQ(flight[1].toDouble(), 0.28) << "it starts faint";
    EXPECT_GE(flight[2].toDouble(), 6) << "a little to the right";
    EXPECT_LE(flight[2].toDouble(), 14);
    EXPECT_GE(flight[3].toDouble(), 36) << "pulled down to the composer";
    EXPECT_NEAR(flight[4].toDouble(), 0.925, 1e-6);
    EXPECT_NEAR(flight[5].toDouble(), 0.895, 1e-6);

    VirtualClock behind(QDateTime::currentDateTimeUtc().addSecs(-3600));
    ASSERT_TRUE(sent(behind, u"T-behind"_s));
    EXPECT_TRUE(evaluate(uR"((function () {
        const row = document.querySelector('[data-message-id="SENT"]');
        return !row.classList.contains("cv-send-flight") && !row.hasAttribute("data-cv-send-started-at")
            && row.style.transform === "" && getComputedStyle(row).opacity === "1";
    })())"_s)
                    .toBool());
    m_coordinator->setClock(Clock::system());
}

// The page's reading position: a reader who scrolled up stays where they read while the answer
// streams and new rows arrive; gestures switch the mode, content changes never do; a saved
// position is restored only when it is sound.

#include "page_script_fixture.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using PageFixtures::assistant;
using PageFixtures::user;

namespace {

QList<ChatMessage> longThread()
{
    QList<ChatMessage> messages;
    for (int turn = 0; turn < 14; ++turn) {
        messages.append(user(u"U%1"_s.arg(turn), u"Question number %1 about the parser"_s.arg(turn)));
        messages.append(assistant(u"A%1"_s.arg(turn),
            u"Answer %1.\n\nThe tokenizer reads quotes and escapes; a quoted part is one word, and a backslash "
            "escapes the next character. The tests cover paths with spaces."_s.arg(turn)));
    }
    return messages;
}

QString mode()
{
    return u"cvScrollMode"_s;
}

} // namespace

TEST_F(PageScriptTest, ScrolledUpReader_StaysPutWhileTheAnswerGrowsAndRowsArrive)
{
    QList<ChatMessage> messages = longThread();
    show(thread(messages));
    ASSERT_TRUE(waitForPage(u"Math.abs(window.scrollY - (document.documentElement.scrollHeight - innerHeight)) < 2"_s))
        << "a new thread opens at its end";

    // The reader turns the wheel upwards over the page.
    webView()->forceActiveFocus();
    const QPointF centre = webView()->mapToScene(QPointF(webView()->width() / 2, webView()->height() / 2));
    const double bottom = maxScrollY();
    for (int step = 0; step < 40 && scrollY() > bottom - 400; ++step) {
        QWheelEvent wheel(centre, m_view->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.get(), &wheel);
        QTest::qWait(50); // wheel steps apart in time, as a hand turns it
    }
    ASSERT_TRUE(waitForPage(mode() + u" === 'manual'"_s)) << evaluate(mode()).toString().toStdString();
    ASSERT_LT(scrollY(), bottom - 200);
    // The page has settled on the reader's place and reported it.
    double readerY = scrollY();
    ASSERT_TRUE(waitUntil([&] {
        const double now = scrollY();
        const bool still = now == readerY;
        readerY = now;
        return still && m_coordinator->state().persistedWebScrollState.has_value();
    }));

    messages.last().text
        += u"\n\nA further paragraph that streams in below.\n\nAnd another one, longer than the first, "
           "so the row grows well past the screen's end."_s;
    update(thread(messages));
    ASSERT_TRUE(waitForPage(u"document.getElementById('cv-streaming-msg').textContent.includes('And another one')"_s));
    EXPECT_EQ(scrollY(), readerY) << "a patch never moves the reader";
    EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);

    messages.append(user(u"U-new"_s, u"One more question"_s));
    update(thread(messages));
    ASSERT_TRUE(waitForReady());
    ASSERT_TRUE(waitForPage(u"!!document.querySelector('[data-message-id=\"U-new\"]')"_s));
    EXPECT_NEAR(scrollY(), readerY, 1) << "a new row, drawn as a new page, keeps the reader's place";
    EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);
}

TEST_F(PageScriptTest, Gestures_SwitchTheModeAndContentChangesDoNot)
{
    show(thread(longThread()));
    ASSERT_TRUE(waitForPage(u"Math.abs(window.scrollY - (document.documentElement.scrollHeight - innerHeight)) < 2"_s));
    EXPECT_EQ(evaluate(mode()).toString(), u"bottom-follow"_s);

    // The space key typed into a text field scrolls nothing.
    evaluate(u"const field = document.createElement('textarea'); field.style.position = 'fixed';"
             "document.body.appendChild(field);"
             "field.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', bubbles: true })); field.remove(); true"_s);
    EXPECT_EQ(evaluate(mode()).toString(), u"bottom-follow"_s);
    // A wheel step down at the very end changes nothing; a step up is the reader's.
    evaluate(u"window.dispatchEvent(new WheelEvent('wheel', { deltaY: 40 })); true"_s);
    EXPECT_EQ(evaluate(mode()).toString(), u"bottom-follow"_s);
    evaluate(u"window.dispatchEvent(new WheelEvent('wheel', { deltaY: -40 })); window.scrollBy(0, -40); true"_s);
    EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);
    ASSERT_TRUE(waitForPage(u"cvLastTrackedScrollTop === window.scrollY"_s)) << "the scroll was seen";
    // Scrolling back down to the end resumes following.
    evaluate(u"window.scrollTo(0, document.documentElement.scrollHeight); true"_s);
    EXPECT_TRUE(waitForPage(mode() + u" === 'bottom-follow'"_s))
        << evaluate(u"JSON.stringify([cvScrollMode, scrollY, cvLastTrackedScrollTop, cvDistanceFromBottom(),"
                    " cvLatestContentScrollTarget()])"_s)
               .toString()
               .toStdString();
    // A page key outside a text field is the reader's too.
    evaluate(u"document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageUp', bubbles: true })); true"_s);
    EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);
}

// The view gets shorter under the page (a terminal docks under the chat, the window is made
// smaller): a reader at the end keeps the last lines in view, above what lies over the page's
// bottom; a reader who scrolled up keeps the place they read.
TEST_F(PageScriptTest, ShorterView_KeepsTheEndInViewOnlyForAReaderAtTheEnd)
{
    show(thread(longThread()));
    const QString atEnd = u"Math.abs(window.scrollY - (document.documentElement.scrollHeight - innerHeight)) < 2"_s;
    ASSERT_TRUE(waitForPage(atEnd));
    // Waits until the page has handled the resize (its listeners run in the order they were added).
    evaluate(u"window.cvTestResizes = 0; window.addEventListener('resize', () => ++window.cvTestResizes); true"_s);
    const auto shrinkBy = [&](int points) {
        const int before = evaluate(u"window.cvTestResizes"_s).toInt();
        m_view->resize(m_view->width(), m_view->height() - points);
        return waitForPage(u"window.cvTestResizes > %1"_s.arg(before));
    };
    ASSERT_TRUE(shrinkBy(220));
    EXPECT_TRUE(waitForPage(atEnd)) << scrollY() << " of " << maxScrollY();
    EXPECT_EQ(evaluate(mode()).toString(), u"bottom-follow"_s);

    evaluate(u"window.dispatchEvent(new WheelEvent('wheel', { deltaY: -40 })); window.scrollBy(0, -300); true"_s);
    ASSERT_EQ(evaluate(mode()).toString(), u"manual"_s);
    ASSERT_TRUE(waitForPage(u"cvLastTrackedScrollTop === window.scrollY"_s));
    const double readerY = scrollY();
    ASSERT_TRUE(shrinkBy(100));
    EXPECT_EQ(scrollY(), readerY);
    EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);
}

// The view gets narrower and wider again (a panel opens beside the chat and closes), so the lines
// wrap anew and the page grows and shrinks: a reader at the end keeps the last lines in view, and one
// who scrolled to the middle keeps the paragraph they read at the top of the view.
TEST_F(PageScriptTest, NarrowerOrWiderView_KeepsTheReadersPlace)
{
    show(thread(longThread()));
    const QString atEnd = u"Math.abs(window.scrollY - (document.documentElement.scrollHeight - innerHeight)) < 2"_s;
    ASSERT_TRUE(waitForPage(atEnd));
    evaluate(u"window.cvTestResizes = 0; window.addEventListener('resize', () => ++window.cvTestResizes); true"_s);
    const int fullWidth = m_view->width();
    const auto resizeTo = [&](int width) {
        const int before = evaluate(u"window.cvTestResizes"_s).toInt();
        const double heightBefore = evaluate(u"document.documentElement.scrollHeight"_s).toDouble();
        m_view->resize(width, m_view->height());
        return waitForPage(u"window.cvTestResizes > %1"_s.arg(before))
            && evaluate(u"document.documentElement.scrollHeight"_s).toDouble() != heightBefore;
    };
    for (const int width : { 380, fullWidth }) {
        ASSERT_TRUE(resizeTo(width)) << "the lines wrap anew at " << width;
        EXPECT_TRUE(waitForPage(atEnd)) << width << ": " << scrollY() << " of " << maxScrollY();
    }

    // The reader scrolls up to a paragraph in the middle; it stands at the view's top.
    evaluate(u"window.dispatchEvent(new WheelEvent('wheel', { deltaY: -40 })); window.scrollTo(0, %1); true"_s.arg(
        maxScrollY() / 2));
    ASSERT_EQ(evaluate(mode()).toString(), u"manual"_s);
    ASSERT_TRUE(waitForPage(u"cvLastTrackedScrollTop === window.scrollY"_s));
    evaluate(u"window.cvTestRead = document.elementFromPoint(innerWidth / 2, 12);"
             " window.cvTestReadText = window.cvTestRead.textContent; true"_s);
    const QString read = evaluate(u"window.cvTestReadText"_s).toString();
    ASSERT_FALSE(read.isEmpty());
    const QString readAtTop = u"(() => { const box = window.cvTestRead.getBoundingClientRect();"
                              " return window.cvTestRead.isConnected && box.top <= 12 && box.bottom >= 12; })()"_s;
    for (const int width : { 380, fullWidth }) {
        ASSERT_TRUE(resizeTo(width)) << "the lines wrap anew at " << width;
        EXPECT_TRUE(evaluate(readAtTop).toBool())
            << width << ": " << read.toStdString() << " moved to "
            << evaluate(u"window.cvTestRead.getBoundingClientRect().top"_s).toDouble();
        EXPECT_EQ(evaluate(mode()).toString(), u"manual"_s);
    }
}

TEST_F(PageScriptTest, SavedPosition_IsRestoredOnlyWhenSound)
{
    show(thread(longThread()));
    struct Case {
        const char *state;
        bool restored;
    };
    for (const Case &c :
        { Case{ "null", false }, Case{ "{ mode: 'bottom-follow', scrollTop: 10 }", false },
            Case{ "{ mode: 'manual', scrollTop: 'abc' }", false }, Case{ "{ mode: 'sideways', scrollTop: 10 }", false },
            Case{ "{ mode: 'manual', scrollTop: '40' }", true } }) {
        EXPECT_EQ(evaluate(u"cvRestoreSavedScrollState(%1)"_s.arg(QLatin1StringView(c.state))).toBool(), c.restored)
            << c.state;
    }
    // A manual state whose visible row is gone uses the raw offset; one whose row exists keeps
    // that row where it was on screen.
    ASSERT_TRUE(evaluate(u"cvRestoreSavedScrollState({ mode: 'manual', scrollTop: 300, visibleAnchorMessageID: 'gone',"
                         " visibleAnchorOffset: 5 })"_s)
                    .toBool());
    EXPECT_EQ(scrollY(), 300);
    ASSERT_TRUE(evaluate(u"cvRestoreSavedScrollState({ mode: 'manual', scrollTop: 0, visibleAnchorMessageID: 'A3',"
                         " visibleAnchorOffset: 20 })"_s)
                    .toBool());
    EXPECT_EQ(scrollY(), evaluate(u"Math.round(cvElementLayoutTop(cvFindMessageRow('A3')) - 20)"_s).toDouble());
    // A reader who had the end in view sees the end, whatever the saved pixels say (they were
    // another width's), and the held position is the end's.
    for (const char *mode : { "reading-locked", "turn-follow", "manual" }) {
        ASSERT_TRUE(evaluate(u"cvRestoreSavedScrollState({ mode: '%1', scrollTop: 40, protectedScrollTop: 40,"
                             " atEnd: true })"_s.arg(QLatin1StringView(mode)))
                        .toBool());
        EXPECT_NEAR(scrollY(), maxScrollY(), 2) << mode;
    }
}

TEST_F(PageScriptTest, EmptyPage_ReportsTheLatestMessageAsVisible)
{
    show(thread({}));
    ASSERT_TRUE(waitUntil([&] { return m_coordinator->state().lastReportedLatestMessageVisibility.has_value(); }));
    EXPECT_TRUE(*m_coordinator->state().lastReportedLatestMessageVisibility);
    EXPECT_EQ(evaluate(u"document.getElementById('cv-turn-scroll-spacer').offsetHeight"_s).toInt(), 0);
}

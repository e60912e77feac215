// The transcript page read through the desktop's accessibility tree (AT-SPI), as a screen reader
// reads it. Runs on an X display, each test with a session bus, an accessibility bus and a registry
// of its own (tests/support/own_session_bus.h), started and answering before the application.

#include "accessibility_tree.h"
#include "page_fixtures.h"
#include "transcript_page_fixture.h"
#include "wait_until.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;
using PageFixtures::message;

namespace {

bool hasNode(const QList<AccessibilityTree::Node> &nodes, const QStringList &roles, const QString &text)
{
    return std::any_of(nodes.cbegin(), nodes.cend(), [&](const AccessibilityTree::Node &node) {
        return (roles.isEmpty() || roles.contains(node.role)) && (node.name.contains(text) || node.text.contains(text));
    });
}

} // namespace

TEST_F(TranscriptPageTest, RowsTheirTextAndControlsAreInTheAccessibilityTree)
{
    if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
        GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
    QList<ChatMessage> messages{ message(u"U1"_s, ChatMessage::Role::User, QString(700, u'w') + u" long request"_s),
        message(u"A1"_s, ChatMessage::Role::Assistant, u"Crimson"_s) };
    WebTranscriptContent content;
    content.conversationID = u"T"_s;
    content.messages = messages;
    show(content);
    // The answer streams in through a patch; the tree follows the page.
    messages.last().text = u"Crimson leaves drift down"_s;
    content.messages = messages;
    m_coordinator->setContent(content);
    m_coordinator->updateNow();
    ASSERT_TRUE(waitForPage(u"document.getElementById('cv-streaming-msg').innerText.includes('drift down')"_s));

    QList<AccessibilityTree::Node> nodes;
    const bool found = waitUntil(
        [&] {
            nodes = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            return hasNode(nodes, {}, u"Crimson leaves drift down"_s)
                && hasNode(nodes, { u"push button"_s }, u"Open full message"_s);
        },
        std::chrono::seconds(30));
    QStringList seen;
    for (const AccessibilityTree::Node &node : nodes)
        seen.append(node.role + u": "_s + node.name.left(40) + u" | "_s + node.text.left(40));
    EXPECT_TRUE(found) << "applications: " << AccessibilityTree::applicationNames().join(u", "_s).toStdString() << "\n"
                       << seen.join(u'\n').toStdString();
}

// As a screen reader meets the page: a document with a title and a language, each row an article
// named for who speaks, the run's "Thinking" status read once (not again from the shimmer drawn
// over it), and the "Working for" pill a push button, not a pop-up ("combo box").
TEST_F(TranscriptPageTest, TheReaderHearsTheTitleWhoSpeaksAndEachStatusOnce)
{
    if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
        GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
    AgentRunRecord live = PageFixtures::record(u"R1"_s, AgentRunStatus::Running, QDateTime::currentDateTimeUtc());
    live.currentActivity = AgentActivityLabel::Thinking;
    WebTranscriptContent content;
    content.conversationID = u"T"_s;
    content.progressRowShimmerEnabled = true;
    content.messages = { message(u"U0"_s, ChatMessage::Role::User, u"Earlier question"_s),
        message(u"A0"_s, ChatMessage::Role::Assistant, u"Earlier answer"_s),
        message(u"U1"_s, ChatMessage::Role::User, u"Plan the release"_s), PageFixtures::runMessage(u"A1"_s, live) };
    content.runLiveStateByRunID = { { u"R1"_s, true } };
    show(content);
    EXPECT_EQ(
        evaluate(u"[document.title, document.documentElement.lang].join('|')"_s).toString(), u"Conversation|en"_s);

    QList<AccessibilityTree::Node> nodes;
    const auto count = [&](const QStringList &roles, const QString &name) {
        return std::count_if(nodes.cbegin(), nodes.cend(),
            [&](const AccessibilityTree::Node &node) { return roles.contains(node.role) && node.name == name; });
    };
    const bool found = waitUntil(
        [&] {
            nodes = AccessibilityTree::applicationNodes(QGuiApplication::applicationName());
            return hasNode(nodes, {}, u"Plan the release"_s) && hasNode(nodes, {}, u"Thinking"_s)
                && hasNode(nodes, {}, u"Working for"_s);
        },
        std::chrono::seconds(30));
    QStringList seen;
    qsizetype thinking = 0;
    for (const AccessibilityTree::Node &node : nodes) {
        seen.append(node.role + u": "_s + node.name.left(40) + u" | "_s + node.text.left(40));
        thinking += std::max(node.name.count(u"Thinking"_s), node.text.count(u"Thinking"_s));
    }
    ASSERT_TRUE(found) << seen.join(u'\n').toStdString();
    const std::string tree = seen.join(u'\n').toStdString();
    EXPECT_TRUE(hasNode(nodes, { u"web document"_s, u"document web"_s }, u"Conversation"_s)) << tree;
    // An article reads as a section of the document on this bus.
    EXPECT_EQ(count({ u"article"_s, u"section"_s }, u"You"_s), 2) << tree;
    EXPECT_EQ(count({ u"article"_s, u"section"_s }, u"Assistant"_s), 2) << tree;
    EXPECT_EQ(thinking, 1) << tree;
    EXPECT_TRUE(hasNode(nodes, { u"push button"_s }, u"Working for"_s)) << tree;
    EXPECT_FALSE(hasNode(nodes, { u"combo box"_s }, QString())) << tree;
}

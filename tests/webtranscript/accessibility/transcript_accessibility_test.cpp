// The transcript page read through the desktop's accessibility tree (AT-SPI), as a screen reader
// reads it. Runs on a display with a session bus (scripts/run-tests.sh gives both); the
// accessibility bus starts on demand through the session bus.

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
                // A button that opens a dialog reads as a pop-up button ("combo box").
                && hasNode(nodes, { u"push button"_s, u"combo box"_s }, u"Open full message"_s);
        },
        std::chrono::seconds(30));
    QStringList seen;
    for (const AccessibilityTree::Node &node : nodes)
        seen.append(node.role + u": "_s + node.name.left(40) + u" | "_s + node.text.left(40));
    EXPECT_TRUE(found) << "applications: " << AccessibilityTree::applicationNames().join(u", "_s).toStdString() << "\n"
                       << seen.join(u'\n').toStdString();
}

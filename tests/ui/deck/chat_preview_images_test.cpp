#include "messages/chat_preview_images.h"
#include "test_environment.h"
#include "viewmodel/chats/chat_preview_image_tint.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ChatPreviewImages;

namespace {

ChatMessage textMessage(const QString &text, QStringList attachments = {})
{
    ChatMessage message;
    message.role = ChatMessage::Role::Assistant;
    message.text = text;
    message.attachmentPaths = std::move(attachments);
    return message;
}

} // namespace

TEST(ChatPreviewImages, ReferencesInTextOrder)
{
    const QString text = u"See ![shot](shots/one.png) and later <image kind=\"x\" path='/tmp/two.jpg' /> too."_s;
    EXPECT_EQ(extractMessageImagePaths({ textMessage(text) }, u"/p"_s),
        QStringList({ u"/p/shots/one.png"_s, u"/tmp/two.jpg"_s }));
}

TEST(ChatPreviewImages, NormalisedReferences)
{
    struct Case {
        const char *reference;
        const char *project;
        std::optional<QString> expected;
    };
    const QString home = QDir::homePath();
    const Case cases[]{
        { "pic%20one.png \"A title\"", "/p", u"/p/pic one.png"_s },
        { "my file.png", "/p", u"/p/my file.png"_s },
        { "https://example.com/a.png", "/p", std::nullopt },
        { "data:image/png;base64,AAAA", "/p", std::nullopt },
        { "file:///tmp/x/../y.png", "/p", u"/tmp/y.png"_s },
        { "~/shots/z.png", "/p", home + u"/shots/z.png"_s },
        { "notes.txt", "/p", std::nullopt },
        { "relative.png", "", std::nullopt },
        { "  ./a/./b.png  ", "/p", u"/p/a/b.png"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(normalizedImagePath(QString::fromUtf8(c.reference), QString::fromUtf8(c.project)), c.expected)
            << c.reference;
}

TEST(ChatPreviewImages, PatternsAttachmentsAndRunSummaries)
{
    EXPECT_EQ(imageReferenceCandidates(u"![a](<my file.png>)"_s), QStringList{ u"my file.png"_s });
    EXPECT_EQ(imageReferenceCandidates(u"![a](shot(1).png)"_s), QStringList{ u"shot(1).png"_s });
    EXPECT_EQ(imageReferenceCandidates(u"intro\n## Screenshot: /tmp/s.png\nend"_s), QStringList{ u"/tmp/s.png"_s });
    EXPECT_EQ(extractMessageImagePaths({ textMessage(u"## Screenshot: shots/s.png"_s) }, u"/p"_s), QStringList());

    ChatMessage run = textMessage(u"![ignored](/tmp/ignored.png)"_s);
    AgentRunRecord record;
    record.finalSummary = u"![kept](/tmp/kept.png)"_s;
    run.displayKind = ChatMessage::AgentRun{ SharedValue<AgentRunRecord>(record) };
    const QList<ChatMessage> messages{
        textMessage(u"![a](/tmp/a.png)"_s, { u"/tmp/b.png"_s }),
        textMessage(u"again ![a](/tmp/a.png)"_s, { u"/tmp/a.png"_s }),
        run,
    };
    EXPECT_EQ(extractMessageImagePaths(messages, u"/p"_s),
        QStringList({ u"/tmp/b.png"_s, u"/tmp/a.png"_s, u"/tmp/kept.png"_s }))
        << "attachments first, each path once at its first place, a run's summary instead of its text";
    EXPECT_EQ(uniquedPreservingOrder({ u"x"_s, u"y"_s, u"x"_s }), QStringList({ u"x"_s, u"y"_s }));
}

TEST(ChatPreviewImageTint, PastelOfTheSaturatedPixels)
{
    const auto filled = [](QColor colour) {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    const std::optional<ChatPreviewImageTint> red = ChatPreviewImageTint::average(filled(Qt::red));
    ASSERT_TRUE(red);
    EXPECT_NEAR(red->red, 0.72, 1e-9);
    EXPECT_NEAR(red->green, 0.42, 1e-9);
    EXPECT_NEAR(red->blue, 0.42, 1e-9);

    EXPECT_FALSE(ChatPreviewImageTint::average(filled(Qt::gray)));
    EXPECT_FALSE(ChatPreviewImageTint::average(filled(Qt::transparent)));
    EXPECT_FALSE(ChatPreviewImageTint::average(filled(QColor(255, 0, 0, 20)))) << "mostly transparent";
    EXPECT_FALSE(ChatPreviewImageTint::average(QImage()));

    // One red pixel in 144 weighs 1.0, which is not enough.
    QImage speck(12, 12, QImage::Format_ARGB32);
    speck.fill(Qt::gray);
    speck.setPixelColor(0, 0, Qt::red);
    EXPECT_FALSE(ChatPreviewImageTint::average(speck));

    QImage halves(24, 24, QImage::Format_ARGB32);
    halves.fill(Qt::blue);
    QPainter(&halves).fillRect(0, 0, 24, 12, QColor(0, 255, 0));
    const std::optional<ChatPreviewImageTint> mixed = ChatPreviewImageTint::average(halves);
    ASSERT_TRUE(mixed);
    EXPECT_NEAR(mixed->red, 0.42, 1e-9);
    EXPECT_NEAR(mixed->green, 0.72, 1e-9);
    EXPECT_NEAR(mixed->blue, 0.72, 1e-9);
}

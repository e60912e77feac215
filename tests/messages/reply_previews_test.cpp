#include "messages/chat_attachment_image_cache.h"
#include "messages/reply_previews.h"
#include "messages/text_metrics.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;

namespace {

ChatMessage message(ChatMessage::Role role, const QString &text, ChatMessage::DisplayKind kind = ChatMessage::Plain{})
{
    ChatMessage m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.role = role;
    m.text = text;
    m.displayKind = std::move(kind);
    return m;
}

ChatMessage user(const QString &text)
{
    return message(ChatMessage::Role::User, text);
}

ChatMessage assistant(const QString &text)
{
    return message(ChatMessage::Role::Assistant, text);
}

ChatMessage runCard(const QString &finalSummary)
{
    AgentRunRecord record;
    record.finalSummary = finalSummary;
    return message(ChatMessage::Role::Assistant, u"ignored"_s, ChatMessage::AgentRun{ record });
}

QString writeImage(const QString &name, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = scratchHome() + u'/' + name;
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QString previewKey(const QString &path)
{
    return ChatAttachmentImageCache::attachmentImageCacheKey(
        path, ChatAttachmentImageCache::previewKind, ReplyPreviews::previewPixelSize);
}

void waitFor(const QList<QFuture<void>> &decodes)
{
    for (QFuture<void> decode : decodes)
        decode.waitForFinished();
}

} // namespace

TEST(ReplyPreview, TakesTheLatestReplyAfterTheLastUserMessage)
{
    using ReplyPreviews::latestReplyPreviewText;
    EXPECT_EQ(latestReplyPreviewText({}), std::nullopt);
    EXPECT_EQ(latestReplyPreviewText({ assistant(u"old"_s), user(u"question"_s) }), std::nullopt);
    EXPECT_EQ(latestReplyPreviewText({ assistant(u"  only \n"_s) }), u"only"_s);

    ChatMessage toolCall
        = message(ChatMessage::Role::Assistant, u"tool"_s, ChatMessage::ToolCall{ u"Bash"_s, u"ls"_s });
    EXPECT_EQ(latestReplyPreviewText({ user(u"q1"_s), assistant(u"answer one"_s), user(u"q2"_s),
                  runCard(u"run summary"_s), toolCall, assistant(u"\uFFFC \uFFFC\n"_s) }),
        u"run summary"_s)
        << "a reply of object replacement characters and blanks gives way to an older one";

    const QString longReply = QString(2000, u'r');
    EXPECT_EQ(latestReplyPreviewText({ user(u"q"_s), assistant(longReply) }), QString(800, u'r'));
    const QString accented = QString(900, u'e').replace(u"e"_s, u"e\u0301"_s);
    EXPECT_EQ(latestReplyPreviewText({ assistant(accented) })->size(), 1600) << "800 characters, not code units";
}

TEST(TokenEstimate, LongTextsAreSampledAndScaled)
{
    const QString exact(8000, u'a');
    EXPECT_EQ(ReplyPreviews::messageTextTokenEstimate(exact), 2000);
    const QString sampled = QString(8000, u'b') + QString(32000, u'c');
    EXPECT_EQ(ReplyPreviews::messageTextTokenEstimate(sampled), 4 * 2000);
    const QString scaled = QString(8000, u'd') + QString(4000, u'e');
    EXPECT_EQ(ReplyPreviews::messageTextTokenEstimate(scaled), 3000) << "factor 1.5";
    const QString blankSample = QString(8000, u' ') + QString(8000, u'f');
    EXPECT_EQ(ReplyPreviews::messageTextTokenEstimate(blankSample), 2) << "a blank sample counts as one token";
}

TEST(TokenEstimate, AttachmentsCountTheLast32PathsAndImages)
{
    using ReplyPreviews::attachmentTokenEstimate;
    using TextMetrics::cachedTokenEstimate;
    EXPECT_EQ(attachmentTokenEstimate({}), 0);
    const QString image = u"/work/shot.PNG"_s;
    const QString text = u"/work/notes.txt"_s;
    EXPECT_EQ(attachmentTokenEstimate({ image, text }),
        cachedTokenEstimate(u"Attached files:"_s) + cachedTokenEstimate(image) + 2 + 1600 + cachedTokenEstimate(text)
            + 2);

    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty.append(i < 8 ? u"/p/early%1.png"_s.arg(i) : u"/p/file%1.txt"_s.arg(i));
    qsizetype expected = cachedTokenEstimate(u"Attached files:"_s);
    for (const QString &path : forty.last(32))
        expected += cachedTokenEstimate(path) + 2;
    EXPECT_EQ(attachmentTokenEstimate(forty), expected) << "the eight images are among the first eight paths";
}

TEST(ImageFiles, RecognisedByExtension)
{
    using ChatAttachmentImageCache::isImageFilePath;
    for (const QString &path : { u"/a/b.png"_s, u"/a/b.JPG"_s, u"c.webp"_s, u"d.svg"_s, u"e.heic"_s, u"f.avif"_s })
        EXPECT_TRUE(isImageFilePath(path)) << path.toStdString();
    for (const QString &path : { u"/a/b.txt"_s, u"/a/png"_s, u"/a.png/readme"_s, u"x.json"_s, u"noext"_s })
        EXPECT_FALSE(isImageFilePath(path)) << path.toStdString();
}

TEST(ImageFiles, CacheKeyChangesWithTheFile)
{
    const QString path = scratchHome() + u"/a.png"_s;
    TestEnvironment::writeFile(path, QByteArray(4096, 'x'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(86'400'250, Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    using ChatAttachmentImageCache::attachmentImageCacheKey;
    EXPECT_EQ(attachmentImageCacheKey(path, u"preview"_s, 439.2), u"preview|"_s + path + u"|440|4096|86400.25"_s);
    EXPECT_EQ(attachmentImageCacheKey(path, u"full"_s, std::nullopt), u"full|"_s + path + u"|0|4096|86400.25"_s);
    EXPECT_EQ(attachmentImageCacheKey(scratchHome() + u"/gone.png"_s, u"preview"_s, 720),
        u"preview|"_s + scratchHome() + u"/gone.png|720|0|0.0"_s);
}

TEST(ImageFiles, PrefetchDecodesADownscaledPreviewOnce)
{
    const QString path = writeImage(u"large.png"_s, 2000, 1000);
    const QString key = previewKey(path);
    QFuture<void> first = ChatAttachmentImageCache::prefetchPreview(key, path, 720);
    QFuture<void> second = ChatAttachmentImageCache::prefetchPreview(key, path, 720);
    first.waitForFinished();
    second.waitForFinished();
    const auto preview = ChatAttachmentImageCache::preview(key);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(720, 360));

    const QString broken = TestEnvironment::writeFile(scratchHome() + u"/broken.png"_s, "not an image");
    ChatAttachmentImageCache::prefetchPreview(previewKey(broken), broken, 720).waitForFinished();
    EXPECT_FALSE(ChatAttachmentImageCache::holdsPreview(previewKey(broken)));
}

TEST(RenderPrefetch, WarmsTheNewest14ImagesAndSkipsHeldOnes)
{
    QList<ChatMessage> messages;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths.append(writeImage(u"shot%1.png"_s.arg(i)));
        ChatMessage m = user(u"look"_s);
        m.attachmentPaths = { paths.last(), scratchHome() + u"/notes.txt"_s };
        messages.append(m);
    }
    messages.last().attachmentPaths.append(paths[18]); // seen twice, counted once

    QList<QFuture<void>> decodes = ReplyPreviews::prefetchImageAttachmentPreviews(messages, {});
    EXPECT_EQ(decodes.size(), 14);
    waitFor(decodes);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ChatAttachmentImageCache::holdsPreview(previewKey(paths[i])), i >= 6) << "image " << i;

    EXPECT_TRUE(ReplyPreviews::prefetchImageAttachmentPreviews(messages, {}).isEmpty())
        << "held previews start no decode";
}

TEST(RenderPrefetch, WarmsMarkdownOfUpTo28NewTextsOnTheEventLoop)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < 40; ++i)
        messages.append(assistant(u"Step %1\n- item"_s.arg(i)));
    messages.append(assistant(u"short reply"_s));
    messages.append(assistant(u"Step 39\n- item"_s)); // the same text again
    messages.append(message(ChatMessage::Role::Assistant, u"x"_s, ChatMessage::ToolResult{ u"```\ncode\n```"_s }));

    QStringList warmed;
    int calls = 0;
    const ReplyPreviews::MarkdownWarmup warmup{
        [](const QString &text) { return text == u"Step 38\n- item"_s; },
        [&](const QStringList &texts) {
            ++calls;
            warmed = texts;
        },
    };
    EXPECT_TRUE(ReplyPreviews::prefetchImageAttachmentPreviews(messages, warmup).isEmpty());
    EXPECT_EQ(calls, 0) << "the warm-up runs later, on the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(warmed.size(), 28);
    EXPECT_EQ(warmed[0], u"```\ncode\n```"_s);
    EXPECT_EQ(warmed[1], u"Step 39\n- item"_s);
    EXPECT_EQ(warmed[2], u"Step 37\n- item"_s) << "a text the cache holds is skipped";
}

TEST(MarkdownWarmup, CandidatesLookLikeMarkdown)
{
    const auto none = [](const QString &) { return false; };
    using ReplyPreviews::markdownWarmupCandidate;
    EXPECT_EQ(markdownWarmupCandidate(assistant(u"  Sure, done. "_s), none), std::nullopt);
    EXPECT_EQ(markdownWarmupCandidate(assistant(u"Run:\n```sh\nmake\n```\n"_s), none), u"Run:\n```sh\nmake\n```"_s);
    EXPECT_EQ(markdownWarmupCandidate(assistant(u"See [docs](x)"_s), none), u"See [docs](x)"_s);
    EXPECT_EQ(markdownWarmupCandidate(assistant(QString(180, u'a')), none), QString(180, u'a'));
    EXPECT_EQ(markdownWarmupCandidate(assistant(QString(179, u'a')), none), std::nullopt);
    EXPECT_EQ(markdownWarmupCandidate(user(u"a | b"_s), none), u"a | b"_s);
    EXPECT_EQ(markdownWarmupCandidate(runCard(u"```x```"_s), none), std::nullopt);
    EXPECT_EQ(markdownWarmupCandidate(assistant(u"```x```"_s), [](const QString &) { return true; }), std::nullopt);
}

TEST(PresentationFallback, MatchesEqualTextsByNearestTimeAndNeverTwice)
{
    const QDateTime sent = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QList<ChatMessagePresentationFallbackMetadata> fallbacks;
    for (const qint64 offset : { 0, 60 }) {
        ChatMessagePresentationFallbackMetadata fallback;
        fallback.text = u"Fix  the\nbug"_s;
        fallback.timestamp = sent.addSecs(offset);
        fallbacks.append(fallback);
    }
    const QHash<QString, QList<qsizetype>> positions{ { u"Fix the bug"_s, { 0, 1 } } };
    ChatMessage first = user(u"Fix the bug"_s);
    first.timestamp = sent.addSecs(2);
    ChatMessage second = user(u" Fix the   bug "_s);
    second.timestamp = sent.addSecs(58);

    using ReplyPreviews::presentationFallbackIndex;
    EXPECT_EQ(presentationFallbackIndex(first, positions, {}, fallbacks), 0);
    EXPECT_EQ(presentationFallbackIndex(second, positions, {}, fallbacks), 1);
    EXPECT_EQ(presentationFallbackIndex(second, positions, { 1 }, fallbacks), 0) << "a used entry is never matched";
    EXPECT_EQ(presentationFallbackIndex(second, positions, { 0, 1 }, fallbacks), std::nullopt);

    ChatMessage undated = second;
    undated.timestamp.reset();
    EXPECT_EQ(presentationFallbackIndex(undated, positions, {}, fallbacks), 0) << "without a time the first wins";
    fallbacks[1].timestamp.reset();
    EXPECT_EQ(presentationFallbackIndex(first, positions, {}, fallbacks), 1) << "an undated entry counts as distance 0";

    ChatMessage reply = assistant(u"Fix the bug"_s);
    EXPECT_EQ(presentationFallbackIndex(reply, positions, {}, fallbacks), std::nullopt);
    EXPECT_EQ(presentationFallbackIndex(user(u"  "_s), { { QString(), { 0 } } }, {}, fallbacks), std::nullopt);
}

// Every session the real, pinned CLIs wrote (tests/fixtures/corpus) opened as the window opens it
// and drawn by the page in a real window: each message's text shows, and the picture is not blank.
// With CORVANE_SCREENSHOT_DIR set each picture is kept there as corpus_<thread>.png.

#include "corpus_fixture.h"
#include "page_script_fixture.h"
#include "runs/run_record_merging.h"
#include "storage/thread_listing.h"
#include "storage/thread_message_loader.h"
#include "threads/thread_timeline.h"
#include "ui/webtranscript/transcript_document.h"
#include "wait_until.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The conversation of a listed thread as the window shows it: its messages with its runs placed.
QList<ChatMessage> conversation(const ClaudeThreadSummary &thread)
{
    const ThreadMessagesLoadResult result
        = ClaudeStorageService::loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
    return ThreadTimeline::interleaveAgentRunMessages(
        result.messages, RunRecordMerging::mergeRunRecords({}, result.transcriptRunRecords), thread.sessionID);
}

int colourCount(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 5) {
        for (int x = 0; x < picture.width(); x += 5)
            colours.insert(picture.pixel(x, y));
    }
    return colours.size();
}

} // namespace

TEST_F(PageScriptTest, EveryCorpusSessionIsDrawn)
{
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "needs an X display (scripts/run-tests.sh)";
    copyCorpusToHome();
    const QList<ClaudeThreadFolder> folders = ClaudeStorageService::loadThreadSummaries();
    m_view->resize(900, 700);
    m_view->setColor(QColor(0x1C, 0x1C, 0x1E)); // the pane's dark backdrop under the transparent page
    m_coordinator->setProperty("topPadding", 24);
    m_coordinator->setProperty("bottomPadding", 40);
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    int shown = 0;
    for (const ClaudeThreadFolder &projects : folders) {
        for (const ClaudeThreadSummary &summary : projects.threads) {
            SCOPED_TRACE(summary.id.toStdString());
            const QList<ChatMessage> messages = conversation(summary);
            ASSERT_FALSE(messages.isEmpty());
            WebTranscriptContent content = thread(messages);
            content.conversationID = summary.id;
            content.renderCacheIdentity = summary.id;
            update(content);
            ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.row').length > 0"
                                    " && document.getAnimations().every((a) => a.playState === 'finished'"
                                    " || a.effect.getTiming().iterations === Infinity)"_s));
            // Each user request and each answer shows, by the start of its text (narration between a
            // run's steps folds into the run).
            for (const ChatMessage &message : messages) {
                if ((message.role != ChatMessage::Role::User && message.role != ChatMessage::Role::Assistant)
                    || message.isInterimNarration)
                    continue;
                const QString start = message.text.section(u'\n', 0, 0).remove(u'*').remove(u'`').left(24);
                if (start.trimmed().isEmpty())
                    continue;
                EXPECT_TRUE(waitForPage(u"document.body !== null && document.body.innerText.includes(%1)"_s.arg(
                    TranscriptDocument::scriptLiteral(start))))
                    << start.toStdString();
            }
            // The window shows the page once its picture stays the same for a while and is not blank
            // (the page fades a conversation in after the switch).
            QImage picture;
            QDeadlineTimer still(0);
            EXPECT_TRUE(waitUntil(
                [&] {
                    QImage next = m_view->grabWindow();
                    if (next != picture)
                        still.setRemainingTime(std::chrono::milliseconds(400));
                    picture = std::move(next);
                    return still.hasExpired() && colourCount(picture) > 20;
                },
                std::chrono::seconds(20)));
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                QString name = summary.id;
                picture.save(folder + u"/corpus_"_s + name.replace(u"::"_s, u"_"_s) + u".png"_s);
            }
            ++shown;
        }
    }
    EXPECT_EQ(shown, 12);
}

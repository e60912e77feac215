// The native cards the page's pills open, and the transcript preview, made offscreen with their
// typed inputs: no QML warning, and the texts their state calls for; the history load row and the
// thinking label beside them.

#include "page_fixtures.h"
#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "ui/effects/motion_preferences.h"
#include "ui/webtranscript/chat_messages_value.h"
#include "ui/webtranscript/web_transcript_coordinator.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_values.h"
#include "viewmodel/transcript/spawned_subagents_value.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_RichContentPlugin)

using namespace Qt::StringLiterals;
using namespace PageFixtures;

namespace {

QVariant runValue(const AgentRunRecord &run)
{
    return QVariant::fromValue(AgentRunValue{ SharedValue<AgentRunRecord>(run) });
}

// The texts of every Text item under `item`, in tree order.
QStringList texts(QObject *item)
{
    QStringList found;
    for (QObject *child : item->findChildren<QObject *>()) {
        if (child->inherits("QQuickText") && child->property("visible").toBool())
            found.append(child->property("text").toString());
    }
    return found;
}

} // namespace

TEST(RunCardViews, ReasoningCardShowsItsHeaderAndPlaceholder)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    AgentRunRecord run = record(u"RUN"_s, AgentRunStatus::Completed);
    run.durationSeconds = 187;
    const std::unique_ptr<QObject> card
        = loader.create(QUrl(u"qrc:/Corvane/Ui/WebTranscript/WebRunReasoningHoverCard.qml"_s),
            { { u"run"_s, runValue(run) }, { u"isLive"_s, false },
                { u"spawnedSubagents"_s, QVariant::fromValue(SpawnedSubagentsValue{}) }, { u"width"_s, 420 },
                { u"height"_s, 300 } });
    ASSERT_TRUE(card);
    auto *duration = card->findChild<QObject *>(u"workedDuration"_s);
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->property("text").toString(), u"Worked for 3m 7s"_s);
    EXPECT_TRUE(texts(card.get()).contains(u"No reasoning details were recorded."_s));
}

TEST(RunCardViews, ChangesCardListsFilesAndSaysHowManyMore)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    VirtualClock clock;
    TimelineHost host(clock);
    AgentRunRecord run = record(u"RUN"_s);
    for (int i = 0; i < 27; ++i)
        run.editedFiles.append({ u"/repo/src/f%1.cpp"_s.arg(i), 3, 1, false });
    run.diffBaselineRef = u"base"_s;
    const std::unique_ptr<QObject> card
        = loader.create(QUrl(u"qrc:/Corvane/Ui/WebTranscript/WebRunChangesHoverCard.qml"_s),
            { { u"run"_s, runValue(run) }, { u"host"_s, QVariant::fromValue(&host) },
                { u"inFlightAction"_s, QString() }, { u"width"_s, 460 }, { u"height"_s, 2000 } });
    ASSERT_TRUE(card);
    auto *title = card->findChild<QObject *>(u"changesTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), u"27 files changed"_s);
    EXPECT_EQ(card->findChild<QObject *>(u"moreFiles"_s)->property("text").toString(), u"+3 more files"_s);
    EXPECT_EQ(card->findChild<QObject *>(u"actionLabel"_s)->property("text").toString(), u"Undo"_s);

    card->setProperty("inFlightAction", u"undo"_s);
    EXPECT_EQ(card->findChild<QObject *>(u"actionLabel"_s)->property("text").toString(), u"Undoing…"_s);
}

TEST(RunCardViews, PreviewWaitsForMessagesThenShowsThePage)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    VirtualClock clock;
    TimelineHost host(clock);
    const std::unique_ptr<QObject> view
        = loader.create(QUrl(u"qrc:/Corvane/Ui/WebTranscript/ChatTranscriptPreviewView.qml"_s),
            { { u"messages"_s, QVariant::fromValue(ChatMessagesValue{}) }, { u"conversationID"_s, u"C"_s },
                { u"isLive"_s, false }, { u"host"_s, QVariant::fromValue(&host) }, { u"width"_s, 400 },
                { u"height"_s, 300 } });
    ASSERT_TRUE(view);
    EXPECT_TRUE(texts(view.get()).contains(u"Loading conversation…"_s));

    view->setProperty("isLive", true);
    EXPECT_FALSE(texts(view.get()).contains(u"Loading conversation…"_s)) << "a live chat shows its Thinking row";
    const auto *coordinator = view->findChild<WebTranscriptCoordinator *>();
    ASSERT_TRUE(coordinator);
    ASSERT_EQ(coordinator->content().messages.size(), 1);
    EXPECT_EQ(coordinator->content().messages.first().id, u"notch-preview-thinking-C"_s);
    EXPECT_TRUE(coordinator->content().progressRowShimmerEnabled);
}

TEST(RunCardViews, HistoryLoadRowCannotBePressedWhileLoading)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    const std::unique_ptr<QObject> row
        = loader.create(QUrl(u"qrc:/Corvane/Ui/WebTranscript/TranscriptHistoryLoadRow.qml"_s),
            { { u"title"_s, u"Load 64 earlier messages"_s }, { u"subtitle"_s, u"Showing latest 72 of 200 messages"_s },
                { u"isLoading"_s, false }, { u"width"_s, 600 } });
    ASSERT_TRUE(row);
    auto *button = row->findChild<QObject *>(u"historyLoadButton"_s);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->property("enabled").toBool());
    EXPECT_TRUE(texts(row.get()).contains(u"Load 64 earlier messages"_s));
    row->setProperty("isLoading", true);
    EXPECT_FALSE(button->property("enabled").toBool());
    EXPECT_FALSE(texts(row.get()).contains(u"Load 64 earlier messages"_s)) << "only the busy indicator shows";
    EXPECT_TRUE(texts(row.get()).contains(u"Showing latest 72 of 200 messages"_s));
}

TEST(RunCardViews, ThinkingLabelShimmersOnlyWhileMotionIsAllowed)
{
    QmlTestLoader loader;
    loader.engine().addImportPath(u"qrc:/"_s);
    MotionPreferences &motion = MotionPreferences::instance();
    const bool before = motion.reduceMotion();
    motion.setReduceMotion(false);
    const std::unique_ptr<QObject> label = loader.create(
        QUrl(u"qrc:/Corvane/Ui/WebTranscript/ShimmeringThinkingText.qml"_s), { { u"text"_s, u"Thinking…"_s } });
    ASSERT_TRUE(label);
    auto *shimmer = label->findChild<QObject *>(u"thinkingShimmer"_s);
    ASSERT_TRUE(shimmer);
    EXPECT_TRUE(texts(label.get()).contains(u"Thinking…"_s));
    EXPECT_TRUE(shimmer->property("active").toBool());
    motion.setReduceMotion(true);
    EXPECT_FALSE(shimmer->property("active").toBool()) << "plain secondary text under reduced motion";
    EXPECT_EQ(shimmer->property("opacity").toReal(), 0.0);
    motion.setReduceMotion(before);
}

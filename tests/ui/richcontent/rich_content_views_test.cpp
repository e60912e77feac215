#include "item_model_tester.h"
#include "rich_content_test_support.h"
#include "test_environment.h"
#include "ui/richcontent/attachment_image_item.h"
#include "ui/richcontent/chat_markdown_text.h"
#include "ui/richcontent/composer_subagent_list_model.h"
#include "ui/richcontent/composer_todo_list_model.h"
#include "ui/richcontent/message_text_finder.h"
#include "ui/richcontent/pending_steer_queue_model.h"
#include "ui/richcontent/streaming_markdown_state.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct ViewCase {
    const char *name;
    QVariantMap properties;
};

class ViewCreation : public testing::TestWithParam<ViewCase>
{
};

QString writePicture(int width = 400, int height = 300)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(60, 120, 200));
    const QString path
        = TestEnvironment::scratchHome() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".png"_s;
    EXPECT_TRUE(image.save(path));
    return path;
}

// A view in a window of its own, its time virtual.
class ShownView : public testing::Test
{
protected:
    QQuickItem *show(const char *view, const QVariantMap &properties, QSize size = QSize(640, 480))
    {
        shown.reset();
        object = loader.create(richContentView(view), properties);
        shown = std::make_unique<ShownItem>(object.get(), size);
        return shown->item;
    }
    QQuickItem *item(const QString &name) const { return findItem(shown->window.contentItem(), name); }
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&shown->window, c.toLatin1());
    }
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target && target->isVisible()) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&shown->window, Qt::LeftButton, {}, centre.toPoint());
    }

    RichContentVirtualTime time;
    // The inputs a view shows outlive it.
    ComposerTodoListModel todos;
    ComposerSubagentListModel agents;
    PendingSteerQueueModel queue;
    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    std::unique_ptr<ShownItem> shown;
};

} // namespace

TEST_P(ViewCreation, CreatesWithoutWarnings)
{
    QmlTestLoader loader;
    auto object = loader.create(richContentView(GetParam().name), GetParam().properties);
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(640, 480));
}

INSTANTIATE_TEST_SUITE_P(RichContent, ViewCreation,
    testing::Values(ViewCase{ "ChatMarkdownView", { { u"markdown"_s, u"# Hi\n`x`"_s } } },
        ViewCase{ "ChatSelectedSkillChip", { { u"displayName"_s, u"Review"_s } } },
        ViewCase{ "StreamingChatMarkdownView", { { u"markdown"_s, u"Partial"_s }, { u"isStreaming"_s, true } } },
        ViewCase{ "CollapsibleChatMarkdownView", { { u"markdown"_s, QString(3000, u'a') } } },
        ViewCase{ "LongMessageDocumentButton", { { u"effort"_s, u"max"_s } } },
        ViewCase{
            "FullChatMessageView", { { u"markdown"_s, u"# kept as typed"_s }, { u"executionMode"_s, u"gauntlet"_s } } },
        ViewCase{ "ChatAttachmentImageCard", { { u"path"_s, u"/nonexistent/a.png"_s } } },
        ViewCase{ "StackedImageFanView", { { u"paths"_s, QStringList{ u"/n/a.png"_s, u"/n/b.png"_s } } } },
        ViewCase{ "ChatAttachmentImageStripView", { { u"paths"_s, QStringList{ u"/n/a.png"_s } } } },
        ViewCase{ "ChatAttachmentImageFullView", { { u"path"_s, u"/n/a.png"_s } } },
        ViewCase{ "AttachmentChipView", { { u"path"_s, u"/tmp/notes.txt"_s }, { u"isRemovable"_s, true } } },
        ViewCase{ "ComposerTodoStatusIndicator", { { u"isCompleted"_s, false }, { u"isInProgress"_s, true } } },
        ViewCase{ "AgentInfoHoverCard", { { u"name"_s, u"Scout"_s }, { u"color"_s, QColor(Qt::green) } } },
        ViewCase{ "HoverableAgentNameLabel", { { u"name"_s, u"Scout"_s }, { u"color"_s, QColor(Qt::green) } } },
        ViewCase{ "ModelProviderIconView", { { u"provider"_s, u"codex"_s } } }, ViewCase{ "ClaudeModelIconView", {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShownView, TodoCardCountsAndExpands)
{
    ItemModelTester tester(&todos);
    todos.setItemMaps({ QVariantMap{ { u"content"_s, u"Read"_s }, { u"status"_s, u"completed"_s } },
        QVariantMap{ { u"content"_s, u"Plan"_s }, { u"status"_s, u"completed"_s } },
        QVariantMap{
            { u"content"_s, u"Build"_s }, { u"status"_s, u" In-Progress"_s }, { u"activeForm"_s, u"Building"_s } },
        QVariantMap{ { u"content"_s, u"Test"_s }, { u"status"_s, u"pending"_s } },
        QVariantMap{ { u"content"_s, u"Ship"_s }, { u"status"_s, QString() } } });
    QQuickItem *card = show("ComposerTodoListCard", { { u"todos"_s, QVariant::fromValue(&todos) } });
    ASSERT_TRUE(card);
    EXPECT_EQ(todos.progressText(), u"2 out of 5 tasks completed"_s);
    EXPECT_FALSE(item(u"cardList"_s)->isVisible()) << "collapsed: no item shows";
    const qreal collapsedWidth = card->implicitWidth();
    click(u"cardHeader"_s);
    EXPECT_FALSE(card->property("isCollapsed").toBool());
    EXPECT_TRUE(item(u"cardList"_s)->isVisible());
    EXPECT_GT(card->implicitWidth(), collapsedWidth);
    EXPECT_LE(item(u"todoScroller"_s)->height(), 168);
    EXPECT_EQ(todos.data(todos.index(2), ComposerTodoListModel::TextRole), u"Building"_s);
    saveShot(shown->window, u"todo-card"_s);

    todos.setItems({ { u"a"_s, u"pending"_s, {} }, { u"b"_s, u"pending"_s, {} }, { u"c"_s, u"pending"_s, {} } });
    EXPECT_FALSE(item(u"todoScroller"_s)->clip()) << "three items: a plain stack";
}

TEST_F(ShownView, SteerQueueRowsActByTheirIds)
{
    ItemModelTester tester(&queue);
    const PendingSteerInstruction first{ QUuid::createUuid(), u"Use the other API"_s, {} };
    const PendingSteerInstruction second{ QUuid::createUuid(), u"Use the other API"_s, {} };
    queue.setInstructions({ first, second });
    show("PendingSteerQueueCard", { { u"instructions"_s, QVariant::fromValue(&queue) } });
    QSignalSpy steer(object.get(), SIGNAL(steerNowRequested(QString)));
    QSignalSpy remove(object.get(), SIGNAL(removeRequested(QString)));
    click(u"steerNow"_s);
    click(u"steerRemove"_s);
    ASSERT_EQ(steer.count(), 1);
    EXPECT_EQ(steer.first().first().toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    ASSERT_EQ(remove.count(), 1);
    saveShot(shown->window, u"steer-queue"_s);
    queue.setInstructions({ second });
    EXPECT_EQ(queue.rowCount(), 1) << "two rows with one prompt; removing one leaves the other";
}

TEST_F(ShownView, SubagentCardShowsFinishedLiveAndOpenable)
{
    ItemModelTester tester(&agents);
    ActiveSubagentInfo done{ u"a"_s, u"T-1"_s, u"Scout"_s, u"explorer"_s, { 0.2, 0.8, 0.4, 1 }, false, false,
        u"Completed"_s, u"claude-haiku-4-5"_s, u"Map the code"_s };
    ActiveSubagentInfo waiting = done;
    waiting.id = u"b"_s;
    waiting.threadID.reset();
    waiting.isBusy = true;
    waiting.activityText = u" awaiting Approval "_s;
    ActiveSubagentInfo working = waiting;
    working.id = u"c"_s;
    working.activityText = u"Reading files"_s;
    agents.setSubagents({ done, waiting, working });
    EXPECT_EQ(agents.completedCount(), 1);
    EXPECT_FALSE(agents.data(agents.index(1), ComposerSubagentListModel::IsLiveRole).toBool());
    EXPECT_TRUE(agents.data(agents.index(2), ComposerSubagentListModel::IsLiveRole).toBool());
    EXPECT_EQ(agents.data(agents.index(0), ComposerSubagentListModel::ModelDisplayNameRole), u"Haiku 4.5"_s);

    QQuickItem *card = show("ComposerSubagentCard",
        { { u"subagents"_s, QVariant::fromValue(&agents) }, { u"isCollapsed"_s, false },
            { u"availableWidth"_s, 600 } });
    ASSERT_TRUE(card);
    QSignalSpy open(object.get(), SIGNAL(openRequested(QString)));
    click(u"subagentOpen"_s);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.first().first().toString(), u"T-1"_s);
    saveShot(shown->window, u"subagent-card"_s);
}

TEST_F(ShownView, CollapsibleMessageCollapsesOnlyAboveItsThreshold)
{
    const QVariantList skills{ QVariantMap{
        { u"id"_s, u"s1"_s }, { u"slug"_s, u"review"_s }, { u"displayName"_s, u"Review"_s } } };
    show("CollapsibleChatMarkdownView",
        { { u"markdown"_s, QString(2500, u'a') }, { u"selectedSkills"_s, skills }, { u"width"_s, 600 } });
    EXPECT_FALSE(object->property("collapses").toBool());
    const QQuickItem *shortCard = item(u"longMessageCard"_s);
    EXPECT_TRUE(!shortCard || !shortCard->isVisible());
    show("CollapsibleChatMarkdownView",
        { { u"markdown"_s, u"**Plan**\n"_s + QString(2600, u'b') }, { u"selectedSkills"_s, skills },
            { u"width"_s, 600 } });
    EXPECT_TRUE(object->property("collapses").toBool());
    EXPECT_TRUE(item(u"longMessageCard"_s)->isVisible());
    const QString preview = item(u"collapsedPreviewText"_s)->property("text").toString();
    EXPECT_TRUE(preview.startsWith(u"**Plan**"_s)) << "the lightweight preview shows the source";
    saveShot(shown->window, u"long-message"_s);
    click(u"longMessageCard"_s);
    EXPECT_TRUE(object->property("isShowingFullMessage").toBool());
}

TEST_F(ShownView, ImageCardShowsItsPreviewOnceDecodedAndThePlaceholderOtherwise)
{
    show("ChatAttachmentImageCard", { { u"path"_s, u"/nonexistent/shot.png"_s } });
    auto *preview = qobject_cast<AttachmentImageItem *>(item(u"attachmentPreview"_s));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitUntil([&] { return preview->status() == AttachmentImageItem::Status::Failed; }))
        << int(preview->status());
    EXPECT_TRUE(item(u"attachmentPlaceholder"_s)->isVisible());
    EXPECT_EQ(item(u"attachmentPlaceholder"_s)->size(), QSizeF(250, 76));

    show("ChatAttachmentImageCard", { { u"path"_s, writePicture() } });
    preview = qobject_cast<AttachmentImageItem *>(item(u"attachmentPreview"_s));
    ASSERT_TRUE(waitUntil([&] { return preview->status() == AttachmentImageItem::Status::Ready; }))
        << int(preview->status());
    EXPECT_FALSE(item(u"attachmentPlaceholder"_s)->isVisible());
    EXPECT_EQ(preview->width(), 260);
    EXPECT_EQ(preview->height(), 195);
}

// The card's large preview opens in a panel of its own, closes once, opens again as new, and goes
// when the card is hidden.
TEST_F(ShownView, ImageCardOpensItsLargePreviewAgainAfterItClosed)
{
    show("ChatAttachmentImageCard", { { u"path"_s, writePicture(800, 600) } });
    auto *preview = qobject_cast<AttachmentImageItem *>(item(u"attachmentPreview"_s));
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitUntil([&] { return preview->status() == AttachmentImageItem::Status::Ready; }));
    EXPECT_FALSE(preview->largerPreview());
    const auto panel = [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->title() == u"Image preview"_s && window->isVisible())
                return qobject_cast<QQuickWindow *>(window);
        }
        return static_cast<QQuickWindow *>(nullptr);
    };

    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "openLargerPreview"));
    ASSERT_TRUE(waitUntil([&] { return object->property("isPreviewOpen").toBool() && panel(); }));
    QPointer<ImagePreviewPanelViewModel> first = preview->largerPreview();
    EXPECT_EQ(first->path(), object->property("path").toString());
    // The panel draws the picture once it has loaded it.
    EXPECT_TRUE(waitUntil([&] {
        const auto *full = panel()
            ? qobject_cast<AttachmentImageItem *>(findItem(panel()->contentItem(), u"fullResolutionImage"_s))
            : nullptr;
        return full && full->status() == AttachmentImageItem::Status::Ready;
    }));
    saveShot(*panel(), u"image-preview-panel"_s);

    first->close();
    EXPECT_FALSE(object->property("isPreviewOpen").toBool());
    EXPECT_TRUE(waitUntil([&] { return !panel(); }));

    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "openLargerPreview"));
    ASSERT_TRUE(waitUntil([&] { return object->property("isPreviewOpen").toBool() && panel(); }));
    ASSERT_NE(preview->largerPreview(), first) << "each opening has a preview of its own";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    shown->item->setVisible(false);
    EXPECT_FALSE(object->property("isPreviewOpen").toBool()) << "a hidden card closes its preview";
    EXPECT_TRUE(waitUntil([&] { return !panel(); }));
}

TEST_F(ShownView, StreamingTextGrowsByAppendsAndEndsRich)
{
    QString text = u"# Title\nFirst line\n"_s;
    show("StreamingChatMarkdownView", { { u"markdown"_s, text }, { u"isStreaming"_s, true }, { u"width"_s, 600 } });
    auto *content = object->findChild<ChatMarkdownText *>();
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->showsRich());
    const int writes = content->fullWrites();
    for (int i = 0; i < 20; ++i) {
        time.clock.advance(10ms);
        text += u"more words "_s;
        object->setProperty("markdown", text);
    }
    time.clock.advance(100ms);
    EXPECT_EQ(content->fullWrites(), writes) << "growth while streaming only appends";
    EXPECT_GT(content->appends(), 0);
    EXPECT_EQ(content->document()->textDocument()->toPlainText(), text);
    object->setProperty("isStreaming", false);
    EXPECT_TRUE(content->showsRich());
    EXPECT_TRUE(content->document()->textDocument()->toPlainText().startsWith(u"Title"_s));
}

// The full message's find bar: Ctrl+F opens it with the caret in its field; typing counts and paints
// the matches in the text (the current one stronger); Return, Shift+Return, Ctrl+G and the arrows
// step through them; Escape (or "Done") closes the bar and leaves the match selected, and only the
// next Escape closes the sheet.
TEST_F(ShownView, FindBarSearchesTheMessageAndEscapeClosesItBeforeTheSheet)
{
    QString message = u"# Notes\n\nThe **cache** holds entries.\n"_s;
    for (int i = 0; i < 80; ++i)
        message += u"Filler line %1\n"_s.arg(i);
    message += u"A Cache miss at the end.\n"_s;
    shown.reset();
    object = loader.createFromData(R"(
import QtQuick
import Corvane.Ui.RichContent
Item {
    id: root
    required property string message
    property alias sheet: sheet
    FullChatMessageSheet { id: sheet; markdown: root.message }
})",
        { { u"message"_s, message } });
    shown = std::make_unique<ShownItem>(object.get(), QSize(1000, 700));
    // Shortcuts go to the window with the keyboard focus.
    ASSERT_TRUE(WindowActivation::activate(&shown->window));
    QObject *sheet = object->property("sheet").value<QObject *>();
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    QQuickItem *text = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (text = item(u"fullMessageText"_s)) && text->isVisible(); }));
    ASSERT_FALSE(item(u"messageFindBar"_s)->isVisible());

    QTest::keySequence(&shown->window, QKeySequence::Find);
    QQuickItem *field = item(u"findField"_s);
    ASSERT_TRUE(waitUntil([&] { return field->isVisible() && field->hasActiveFocus(); }));
    typeText(u"CACHE"_s);
    auto *finder = sheet->findChild<MessageTextFinder *>();
    ASSERT_TRUE(finder);
    EXPECT_EQ(item(u"findCount"_s)->property("text").toString(), u"1 of 2"_s);
    // The matches are painted into the text's layout: both, the current one in another format.
    const QTextDocument *document = finder->document()->textDocument();
    const auto paintAt = [&](int position) {
        const QTextBlock block = document->findBlock(position);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (block.position() + range.start == position)
                return range.format.background().color();
        }
        return QColor();
    };
    const int first = int(message.indexOf(u"cache"_s));
    const int last = int(message.indexOf(u"Cache miss"_s));
    EXPECT_TRUE(paintAt(first).isValid());
    EXPECT_TRUE(paintAt(last).isValid());
    EXPECT_NE(paintAt(first), paintAt(last)) << "the current match stands out";

    const auto countAfter = [&](auto press) {
        press();
        return item(u"findCount"_s)->property("text").toString();
    };
    EXPECT_EQ(countAfter([&] { QTest::keyClick(&shown->window, Qt::Key_Return); }), u"2 of 2"_s);
    const auto flick = [&] { return text->parentItem()->parentItem(); };
    EXPECT_GT(flick()->property("contentY").toDouble(), 0) << "the match at the end is scrolled into view";
    EXPECT_EQ(countAfter([&] { QTest::keyClick(&shown->window, Qt::Key_Return, Qt::ShiftModifier); }), u"1 of 2"_s);
    EXPECT_EQ(countAfter([&] { QTest::keySequence(&shown->window, QKeySequence::FindPrevious); }), u"2 of 2"_s);
    EXPECT_EQ(countAfter([&] { click(u"findNext"_s); }), u"1 of 2"_s);
    EXPECT_EQ(countAfter([&] { QTest::keySequence(&shown->window, QKeySequence::FindNext); }), u"2 of 2"_s);
    typeText(u"zz"_s);
    EXPECT_EQ(item(u"findCount"_s)->property("text").toString(), u"Not found"_s);
    EXPECT_FALSE(item(u"findNext"_s)->isEnabled());
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(&shown->window, Qt::Key_Backspace);
    EXPECT_EQ(item(u"findCount"_s)->property("text").toString(), u"2 of 2"_s);
    saveShot(shown->window, u"find-bar"_s);

    QTest::keyClick(&shown->window, Qt::Key_Escape);
    EXPECT_FALSE(item(u"messageFindBar"_s)->isVisible());
    EXPECT_TRUE(sheet->property("visible").toBool()) << "the first Escape closes only the bar";
    EXPECT_EQ(text->property("selectedText").toString(), u"Cache"_s);
    EXPECT_FALSE(paintAt(last).isValid()) << "closing the bar takes the paint away";
    QTest::keyClick(&shown->window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));

    // "Done" closes the bar as Escape does.
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(waitUntil([&] { return sheet->property("visible").toBool(); }));
    QTest::keySequence(&shown->window, QKeySequence::Find);
    ASSERT_TRUE(waitUntil([&] { return item(u"messageFindBar"_s)->isVisible(); }));
    shown->window.grabWindow(); // lays the bar out
    click(u"findDone"_s);
    EXPECT_FALSE(item(u"messageFindBar"_s)->isVisible());
    EXPECT_TRUE(sheet->property("visible").toBool());
}

TEST_F(ShownView, ShimmerNeverTakesAZeroSizeAndRestartsFromTheStart)
{
    auto made = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.RichContent
        Item {
            width: 0; height: 0
            property alias shimmer: shimmer
            Text { id: label; text: "Thinking" }
            ShimmerSweepOnce { id: shimmer; width: 0; height: 0; target: label; active: true }
        })");
    ASSERT_TRUE(made);
    auto *shimmer = made->property("shimmer").value<QObject *>();
    EXPECT_EQ(shimmer->property("shaderSize").toSizeF(), QSizeF(1, 1));
    EXPECT_EQ(shimmer->property("opacity").toReal(), 1.0);
    shimmer->setProperty("active", false);
    EXPECT_EQ(shimmer->property("phase").toReal(), 0.0);
    EXPECT_EQ(shimmer->property("opacity").toReal(), 0.0);
}

#include "rich_content_test_support.h"
#include "test_environment.h"
#include "ui/richcontent/attachment_image_item.h"
#include "ui/richcontent/chat_markdown_text.h"
#include "ui/richcontent/composer_subagent_list_model.h"
#include "ui/richcontent/composer_todo_list_model.h"
#include "ui/richcontent/pending_steer_queue_model.h"
#include "wait_until.h"

#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The views fed with real-shaped text, drawn in a window: each must draw without a warning, and
// with CORVANE_RICHCONTENT_SHOTS set its picture is saved for a person to look at.

namespace {

QString answerWithEverything(const QString &imagePath)
{
    return uR"(## Summary of the change

The parser now reads `snake_case_name` as typed and **keeps** the *emphasis* rules. See [the docs](https://example.com/docs) or `src/markdown/chat_markdown_parser.cpp`.

### Steps
1. Read the transcript with `readLines()`
2. Split it into blocks
3. Render each block

- A bullet with **bold** text
- Another with a very long inline span `this_is_a_much_longer_inline_code_span_value`

> Note: quoted lines are drawn indented and dimmer.

---

```swift
// Parses one line
func parse(_ line: String) -> Int {
    let count = line.count + 42
    return count
}
```

| File | Lines | Status |
|:-----|------:|:------:|
| parser.cpp | 120 | done |
| view.qml | 48 | **new** |

![diagram](%1)
)"_s.arg(imagePath);
}

} // namespace

TEST(RichContentGallery, AnswerWithHeadingsListsCodeTableAndImage)
{
    QImage picture(320, 160, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QPainter(&picture).fillRect(0, 0, 160, 160, QColor(200, 120, 40));
    const QString imagePath = TestEnvironment::scratchHome() + u"/diagram.png"_s;
    ASSERT_TRUE(picture.save(imagePath));

    QmlTestLoader loader;
    auto object = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.Effects
        import Corvane.Ui.RichContent
        Rectangle {
            color: Theme.windowBackground
            width: 640; height: 900
            property alias markdown: view.markdown
            ChatMarkdownView { id: view; x: 20; y: 20; width: 600; allowsDeferredRendering: false }
        })",
        // A link's target holds no raw space: the scratch home's name can.
        { { u"markdown"_s, answerWithEverything(QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded)) } });
    ShownItem shown(object.get(), QSize(640, 900));
    auto *text = object->findChild<ChatMarkdownText *>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->showsRich());
    // The picture arrives from the image cache after the first drawing.
    ASSERT_TRUE(waitUntil([&] { return text->fullWrites() == 2; }));
    shown.window.grabWindow();
    saveShot(shown.window, u"markdown-answer"_s);
}

TEST(RichContentGallery, CardsImagesIconsAndDocuments)
{
    QStringList pictures;
    for (const QColor &color : { QColor(200, 90, 60), QColor(60, 140, 90), QColor(70, 90, 200) }) {
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(color);
        QPainter(&picture).fillRect(40, 40, 200, 120, Qt::white);
        pictures.append(TestEnvironment::scratchHome() + u"/picture-%1.png"_s.arg(pictures.size()));
        ASSERT_TRUE(picture.save(pictures.last()));
    }
    ComposerTodoListModel todos;
    todos.setItems({ { u"Read the parser"_s, u"completed"_s, {} }, { u"Write the tests"_s, u"completed"_s, {} },
        { u"Fix the chips"_s, u"in_progress"_s, u"Fixing the chips"_s }, { u"Run the benchmark"_s, u"pending"_s, {} },
        { u"Take screenshots"_s, u"pending"_s, {} } });
    ComposerSubagentListModel agents;
    agents.setSubagents({ { u"a"_s, u"T-1"_s, u"Scout"_s, u"explorer"_s, { 0.35, 0.8, 0.5, 1 }, false, false,
                              u"Completed"_s, u"claude-haiku-4-5"_s, u"Map the parser"_s },
        { u"b"_s, std::nullopt, u"Builder"_s, u"agent"_s, { 0.9, 0.6, 0.2, 1 }, true, false,
            u"Editing chat_markdown.cpp"_s, std::nullopt, std::nullopt } });
    PendingSteerQueueModel queue;
    queue.setInstructions({ { QUuid::createUuid(), u"Also cover the table alignment, please."_s, {} } });

    QmlTestLoader loader;
    auto object = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.Effects
        import Corvane.Ui.RichContent
        Rectangle {
            id: root
            required property ComposerTodoListModel todos
            required property ComposerSubagentListModel agents
            required property PendingSteerQueueModel queue
            required property list<string> pictures
            color: Theme.windowBackground
            width: 1200; height: 900
            Column {
                x: 20; y: 20; width: 560; spacing: 14
                ComposerTodoListCard { todos: root.todos; isCollapsed: true }
                ComposerTodoListCard { todos: root.todos; isCollapsed: false; availableWidth: 560; width: 560 }
                ComposerSubagentCard { subagents: root.agents; isCollapsed: false; availableWidth: 560; width: 560 }
                PendingSteerQueueCard { instructions: root.queue; width: 560 }
                Row {
                    spacing: 10
                    AttachmentChipView { path: root.pictures[0]; hasThumbnail: true; isRemovable: true }
                    AttachmentChipView { path: "/home/user/a-very-long-file-name-of-notes.txt" }
                    ModelProviderIconView { provider: "claude"; size: 20 }
                    ModelProviderIconView { provider: "kimi"; size: 20 }
                    ModelProviderIconView { provider: "codex"; size: 20; color: Theme.accent }
                    ChatSelectedSkillChip { displayName: "Code review" }
                }
                AgentInfoHoverCard { name: "Scout"; color: "#5c5"; agentType: "explorer"; model: "Haiku 4.5"; agentDescription: "Map the parser and list every place that builds inline runs." }
            }
            Column {
                x: 620; y: 20; width: 560; spacing: 24
                ChatAttachmentImageStripView { paths: [root.pictures[0]]; maxWidth: 560; width: 560 }
                ChatAttachmentImageStripView { paths: root.pictures; maxWidth: 560; width: 560 }
                CollapsibleChatMarkdownView {
                    width: 460
                    reasoningEffort: "high"
                    selectedSkills: [{ id: "s", slug: "review", displayName: "Code review" }]
                    markdown: "Please look at the whole parser again.\n\n" + "The inline scanner must stay linear. ".repeat(80)
                }
            }
        })",
        { { u"todos"_s, QVariant::fromValue(&todos) }, { u"agents"_s, QVariant::fromValue(&agents) },
            { u"queue"_s, QVariant::fromValue(&queue) }, { u"pictures"_s, pictures } });
    ShownItem shown(object.get(), QSize(1200, 900));
    QList<AttachmentImageItem *> images;
    QList<QQuickItem *> items{ shown.window.contentItem() };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (auto *image = qobject_cast<AttachmentImageItem *>(items[i]); image && !image->path().isEmpty())
            images.append(image);
        items.append(items[i]->childItems());
    }
    ASSERT_EQ(images.size(), 5) << "one card, three fanned cards and a chip's thumbnail";
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::all_of(images,
            [](const AttachmentImageItem *image) { return image->status() == AttachmentImageItem::Status::Ready; });
    }));
    QTest::qWait(600); // the fan's cards settle, for the picture only: it decides nothing
    saveShot(shown.window, u"cards-images-icons"_s);

    auto sheet = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.RichContent
        FullChatMessageView {
            width: 900; height: 600
            reasoningEffort: "xhigh"
            selectedSkills: [{ id: "s", slug: "review", displayName: "Code review" }]
            markdown: "## Kept as typed\n**bold stays starred**\n\n" + "A long message line that wraps around. ".repeat(40)
        })");
    ShownItem shownSheet(sheet.get(), QSize(900, 600));
    saveShot(shownSheet.window, u"full-message"_s);
}

TEST(RichContentGallery, StreamingTextMidway)
{
    RichContentVirtualTime time;
    QmlTestLoader loader;
    auto object = loader.createFromData(R"(
        import QtQuick
        import Corvane.Ui.Effects
        import Corvane.Ui.RichContent
        Rectangle {
            color: Theme.windowBackground
            width: 640; height: 400
            property alias markdown: view.markdown
            StreamingChatMarkdownView { id: view; x: 20; y: 20; width: 600; isStreaming: true }
        })",
        { { u"markdown"_s, u"## Working on it\nI read `parser.cpp` and found"_s } });
    ShownItem shown(object.get(), QSize(640, 400));
    object->setProperty("markdown",
        u"## Working on it\nI read `parser.cpp` and found two places where **emphasis** "
        "inside a word went wrong. Next I will"_s);
    time.clock.advance(100ms);
    shown.window.grabWindow();
    saveShot(shown.window, u"streaming-midway"_s);
}

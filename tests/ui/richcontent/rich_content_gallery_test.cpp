#include "rich_content_test_support.h"
#include "test_environment.h"
#include "ui/richcontent/chat_markdown_text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
        { { u"markdown"_s, answerWithEverything(imagePath) } });
    ShownItem shown(object.get(), QSize(640, 900));
    auto *text = object->findChild<ChatMarkdownText *>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->showsRich());
    // The picture arrives from the image cache after the first drawing.
    QTRY_COMPARE_WITH_TIMEOUT(text->fullWrites(), 2, 5000);
    shown.window.grabWindow();
    saveShot(shown.window, u"markdown-answer"_s);
}

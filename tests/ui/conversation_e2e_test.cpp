#include "corpus_fixture.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DropPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NewChatPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The application's window over a view model, driven with mouse and key events. With
// CORVANE_TEST_SHOTS set to a folder, shot() saves what the window shows there.
class WindowDriver
{
protected:
    void open(AppViewModel &viewModel)
    {
        object = loader.create(
            QUrl(u"qrc:/Corvane/App/Main.qml"_s), { { u"viewModel"_s, QVariant::fromValue(&viewModel) } });
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        window->resize(1440, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitUntil([&] { return named(u"mainShell"_s); }, 20s));
    }

    void closeWindow()
    {
        object.reset();
        window = nullptr;
        settleBackgroundWork();
    }

    // The first visible item under `from` (the window's content by default) that matches; delegates
    // of views have no QObject parent, so the search walks the item tree.
    QQuickItem *findItem(const std::function<bool(QQuickItem *)> &matches, QQuickItem *from = nullptr) const
    {
        QQuickItem *item = from ? from : window->contentItem();
        if (!item->isVisible())
            return nullptr;
        if (matches(item))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(matches, child))
                return found;
        }
        return nullptr;
    }

    QQuickItem *named(const QString &objectName) const
    {
        return findItem([&](QQuickItem *item) { return item->objectName() == objectName; });
    }

    // The row of the thread list with this title.
    QQuickItem *threadRow(const QString &title) const
    {
        return findItem([&](QQuickItem *item) {
            return item->property("threadId").isValid() && item->property("title").toString() == title;
        });
    }

    // A text of the transcript that contains `text`, laid out inside the list's viewport; with an
    // object name, only inside the item of that name (such as the run card's answer).
    QQuickItem *shownText(const QString &text, const QString &insideObjectName = {}) const
    {
        QQuickItem *list = named(u"messageList"_s);
        if (!list)
            return nullptr;
        QQuickItem *inside = list;
        if (!insideObjectName.isEmpty()) {
            inside = findItem([&](QQuickItem *item) { return item->objectName() == insideObjectName; }, list);
            if (!inside)
                return nullptr;
        }
        return findItem(
            [&](QQuickItem *item) {
                const QVariant shown = item->property("text");
                if (shown.typeId() != QMetaType::QString || !shown.toString().contains(text) || item->height() <= 0)
                    return false;
                const QRectF inList = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
                return inList.bottom() > 0 && inList.top() < list->height();
            },
            inside);
    }

    void click(QQuickItem *item, QPointF at = {}) const
    {
        const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }

    void shot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
        if (!folder.isEmpty())
            window->grabWindow().save(folder + u"/conversation-"_s + name + u".png"_s);
    }

    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;
};

// A window with the test's ports: scripted sign-in, virtual time.
class ConversationWindow : public testing::Test, protected WindowDriver
{
protected:
    ~ConversationWindow() override { closeWindow(); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

} // namespace

// A click on a listed thread shows its messages, the newest at the bottom of the list.
TEST_F(ConversationWindow, SelectingAListedThreadShowsItsMessages)
{
    copyCorpusToHome();
    vm.state().sidebar.threadVisibilityMaxAgeDays.set(0);
    open(vm);
    ASSERT_TRUE(waitUntil([&] { return threadRow(u"Remember the number 42"_s); }, 20s));
    click(threadRow(u"Remember the number 42"_s), QPointF(40, 10));

    EXPECT_TRUE(waitUntil([&] { return shownText(u"It was 42."_s); }, 20s));
    EXPECT_TRUE(shownText(u"What was the number?"_s));
    EXPECT_FALSE(named(u"noThreadSelected"_s));
    shot(u"selected-thread"_s);
}

// A 200 KB answer streamed into the transcript in 2 KB steps, one step a frame, while a 1 ms timer
// on the GUI thread measures how long the thread stays busy at a time. The worst stretch is
// reported (not asserted: speed is measured, not tested), with the time each step's model update
// took.
TEST_F(ConversationWindow, StreamingALongAnswerReportsTheLongestGuiThreadStretch)
{
    open(vm);
    vm.state().conversation.isComposingNewThread.set(true);
    ChatMessage question;
    question.id = u"question"_s;
    question.role = ChatMessage::Role::User;
    question.text = u"Write a long answer"_s;
    ChatMessage answer;
    answer.id = u"answer"_s;
    answer.role = ChatMessage::Role::Assistant;
    vm.state().conversation.messages.set({ question, answer });
    ASSERT_TRUE(waitUntil([&] { return shownText(u"Write a long answer"_s); }));

    QString paragraph;
    for (int i = 0; paragraph.size() < 2000; ++i)
        paragraph += u"Word %1 of a streamed paragraph that goes on. "_s.arg(i);
    paragraph += u"\n\n"_s;

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.elapsed();
    qint64 longestStretch = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStretch = std::max(longestStretch, now - lastTick);
        lastTick = now;
    });
    qint64 longestUpdate = 0;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    heartbeat.start();
    while (answer.text.size() < 200 * 1024) {
        answer.text += paragraph;
        const qint64 before = clock.elapsed();
        vm.state().conversation.messages.set({ question, answer });
        window->update();
        longestUpdate = std::max(longestUpdate, clock.elapsed() - before);
        const int frame = frames;
        ASSERT_TRUE(waitUntil([&] { return frames > frame; }));
    }
    heartbeat.stop();
    EXPECT_TRUE(waitUntil([&] { return shownText(u"Word 1 of a streamed paragraph"_s); }));
    shot(u"long-answer"_s);
    RecordProperty("longest_gui_thread_stretch_ms", static_cast<int>(longestStretch));
    RecordProperty("longest_model_update_ms", static_cast<int>(longestUpdate));
    std::printf("Streaming 200 KB: longest GUI-thread stretch %lld ms, longest model update %lld ms\n",
        static_cast<long long>(longestStretch), static_cast<long long>(longestUpdate));
}

#pragma once

#include "app/content_gate.h"
#include "main_window_loader.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "qml_test_loader.h"
#include "test_window.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/window/shell_geometry.h"
#include "wait_until.h"
#include "web_engine_test_support.h"
#include "window_activation.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The application's window over a view model, driven with mouse and key events. With
// CORVANE_TEST_SHOTS (or CORVANE_SCREENSHOT_DIR) set to a folder, shot() saves what the window shows
// there, its file name starting with the driver's prefix.
class WindowDriver
{
protected:
    explicit WindowDriver(QString shotPrefix)
        : m_shotPrefix(std::move(shotPrefix))
    { }

    // With the recent-chats panel docked as the sidebar unless asked otherwise (the setting is the
    // user's, kept across restarts).
    void open(AppViewModel &viewModel, bool docked = true)
    {
        UserDefaults::setValue(Preferences::chatSidebarDocked.key, docked);
        object = createMainWindow(loader, viewModel);
        ASSERT_TRUE(object);
        window = qobject_cast<QQuickWindow *>(object.get());
        ASSERT_TRUE(window);
        window->resize(1440, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitUntil([&] { return named(u"mainShell"_s); }, 20s));
    }

    // The window's parts while it shows the shell (the content gate holds them); null otherwise.
    WindowParts *parts() const
    {
        const auto *gate = object ? object->findChild<ContentGate *>() : nullptr;
        return gate ? gate->parts() : nullptr;
    }

    // Waits until the condition holds while time passes on the window's own clock, `step` before
    // each look: for what follows throttled or timed work of the window.
    template <typename Clock>
    static bool waitUntilAdvancing(Clock &clock, std::chrono::milliseconds step, const std::function<bool()> &condition,
        std::chrono::milliseconds deadline = 30s)
    {
        return waitUntil(
            [&] {
                clock.advance(step);
                return condition();
            },
            deadline);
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

    // The card of a listed thread with this title in the recent-chats panel.
    QQuickItem *threadRow(const QString &title) const
    {
        return findItem([&](QQuickItem *item) {
            return item->property("itemId").toString().startsWith(u"thread:"_s)
                && item->property("title").toString() == title;
        });
    }

    // The card of the thread with this id in the recent-chats panel.
    QQuickItem *threadCard(const QString &threadID) const
    {
        return findItem(
            [&](QQuickItem *item) { return item->property("itemId").toString() == u"thread:"_s + threadID; });
    }

    // The transcript page's web view, while the pane shows the page.
    QQuickItem *transcriptPage() const
    {
        QQuickItem *view = named(u"webTranscriptView"_s);
        return view ? qvariant_cast<QQuickItem *>(view->property("webView")) : nullptr;
    }

    // The transcript page's text (empty while the pane shows the native list or no page).
    QString pageText() const
    {
        QQuickItem *page = transcriptPage();
        return page ? WebEngineTest::evaluate(page, u"document.body ? document.body.textContent : ''"_s).toString()
                    : QString();
    }

    // The page's text as it is laid out for the reader: what a closed card or a hidden part holds is
    // not in it.
    QString visiblePageText() const
    {
        QQuickItem *page = transcriptPage();
        return page ? WebEngineTest::evaluate(page, u"document.body ? document.body.innerText : ''"_s).toString()
                    : QString();
    }

    // Waits until the page's entrance animations have ended (the ones that repeat aside).
    void settlePage() const
    {
        if (QQuickItem *page = transcriptPage()) {
            EXPECT_TRUE(WebEngineTest::waitFor(page,
                u"document.getAnimations().every((a) => a.playState === 'finished'"
                " || a.effect.getTiming().iterations === Infinity)"_s));
        }
    }

    // The text an item shows as the user reads (and copies) it: a chat text's short inline code is
    // drawn as a chip, an object in its document, and reads as its code. Empty for an item without
    // text.
    static QString readableText(QQuickItem *item)
    {
        const QVariant shown = item->property("text");
        if (shown.typeId() != QMetaType::QString)
            return {};
        if (QQuickItem *view = item->parentItem()) {
            for (QObject *child : view->children()) {
                if (child->metaObject()->indexOfMethod("copiedText(int,int)") < 0)
                    continue;
                QString copied;
                QMetaObject::invokeMethod(child, "copiedText", Q_RETURN_ARG(QString, copied), Q_ARG(int, 0),
                    Q_ARG(int, item->property("length").toInt()));
                return copied;
            }
        }
        return shown.toString();
    }

    // A text of the transcript that contains `text`, laid out inside the list's viewport; with an
    // object name, only inside the item of that name (such as the run card's answer). With the page
    // on show, the page's web view when its text contains `text`.
    QQuickItem *shownText(const QString &text, const QString &insideObjectName = {}) const
    {
        if (QQuickItem *page = transcriptPage())
            return pageText().contains(text) ? page : nullptr;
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
                if (!readableText(item).contains(text) || item->height() <= 0)
                    return false;
                const QRectF inList = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
                return inList.bottom() > 0 && inList.top() < list->height();
            },
            inside);
    }

    void click(QQuickItem *item, QPointF at = {}) const
    {
        // An item not found fails the test, as a click that missed would; it never crashes it.
        if (!item) {
            ADD_FAILURE() << "no item to click";
            return;
        }
        const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }

    // The item's centre in the window once it is shown whole and has stopped moving (popovers grow
    // and fade in, the notch pill settles); nothing when it did not within the wait. Samples lie
    // 50 ms apart, some frames, as an animation moves an item only when a frame is drawn.
    std::optional<QPoint> centreWhenStill(const QString &name)
    {
        QRectF last;
        QElapsedTimer sampled;
        const bool still = waitUntil([&] {
            if (sampled.isValid() && sampled.elapsed() < 50)
                return false;
            sampled.start();
            QQuickItem *target = named(name);
            if (!target || target->width() <= 0 || target->height() <= 0 || effectiveOpacity(target) < 0.99) {
                last = {};
                return false;
            }
            const QRectF rect = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
            return rect == std::exchange(last, rect);
        });
        return still ? std::optional(last.center().toPoint()) : std::nullopt;
    }

    static double effectiveOpacity(const QQuickItem *item)
    {
        double opacity = 1;
        for (; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    }

    // Clicks the item once it is shown and has stopped moving.
    bool clickWhenStill(const QString &name)
    {
        if (!centreWhenStill(name))
            return false;
        click(named(name));
        return true;
    }

    // Clicks the permission prompt's button of that name until the prompt has gone.
    bool answerPermissionPrompt(const QString &buttonName)
    {
        return waitUntil(
            [&] {
                if (QQuickItem *button = named(buttonName))
                    click(button);
                return !named(u"permissionPrompt"_s);
            },
            20s);
    }

    // Presses the key once, the window active, and waits until `done` holds: the test's window has
    // its display to itself, so nothing takes the key from it.
    bool pressKeyAndWait(Qt::Key key, const std::function<bool()> &done, std::chrono::milliseconds deadline = 30s) const
    {
        if (!WindowActivation::activate(window))
            return false;
        QTest::keyClick(window, key);
        return waitUntil(done, deadline);
    }

    // Presses the key (or types the character) once the window is active: other test windows on
    // the display can take the keyboard focus for a while.
    void pressKey(Qt::Key key, char character = 0, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        ASSERT_TRUE(WindowActivation::activate(window, 10s));
        if (character)
            QTest::keyClick(window, character, modifiers);
        else
            QTest::keyClick(window, key, modifiers);
    }

    // Types the text key by key as pressKey does.
    void typeKeys(const QString &text) const
    {
        for (const QChar character : text)
            ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_unknown, character.toLatin1()));
    }

    // Whether the keyboard's focus is on the item or inside it.
    bool holdsFocus(const QQuickItem *item) const
    {
        for (const QQuickItem *focused = window->activeFocusItem(); focused; focused = focused->parentItem()) {
            if (focused == item)
                return true;
        }
        return false;
    }

    // Clicks into the composer and types the text after what it holds, then presses Return unless
    // asked not to send, each step once, waiting for its effect: the composer holds the text, and
    // Return has sent it.
    void typeIntoComposer(AppViewModel &viewModel, const QString &text, bool send = true)
    {
        QQuickItem *input = named(u"composerTextArea"_s);
        ASSERT_TRUE(input);
        const auto composerText = [&] { return viewModel.composerController().state().text.get(); };
        const QString before = composerText();
        ASSERT_TRUE(WindowActivation::activate(window));
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); })) << "a click gives the composer the keyboard";
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        ASSERT_TRUE(waitUntil([&] { return composerText() == before + text; }))
            << "the composer holds \"" << composerText().toStdString() << "\"";
        if (!send)
            return;
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return composerText().isEmpty(); }))
            << "Return did not send \"" << composerText().toStdString() << "\"";
    }

    void shot(const QString &name) const
    {
        QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
        if (folder.isEmpty())
            folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grabWindow().save(folder + u'/' + m_shotPrefix + name + u".png"_s);
    }

    QmlTestLoader loader;
    std::unique_ptr<QObject> object;
    QQuickWindow *window = nullptr;

private:
    QString m_shotPrefix;
};

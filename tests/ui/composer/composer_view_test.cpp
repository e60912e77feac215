#include "held_route.h"
#include "model/composer_text.h"
#include "platform/caret_blink_timeout.h"
#include "qml_test_loader.h"
#include "test_environment.h"
#include "test_window.h"
#include "ui/composer/composer_text_document.h"
#include "ui/composer/skill_token_object.h"
#include "ui/effects/motion_preferences.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/threads/threads.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/private/qquickitem_p.h>

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComposerPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString token(ComposerText::skillToken);

SkillLibraryItem skill(const QString &name)
{
    SkillLibraryItem item;
    item.id = u"installed:"_s + name.toLower();
    item.slug = name.toLower();
    item.displayName = name;
    item.summary = u"Does "_s + name;
    return item;
}

struct ViewCase {
    const char *name;
    const char *qml; // an Item holding the view; `vm` is the window's view model
};

const QByteArray imports = R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer
import Corvane.Ui.RichContent
)";

class ComposerViews : public testing::TestWithParam<ViewCase>
{
protected:
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
};

// The composer in a window of its own, shown, with its text area focused; the window's runs go to a
// route of the test's, which lets each end at once.
class ComposerWindow : public testing::Test
{
protected:
    ComposerWindow()
    {
        vm.sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        // A run starts only in a project folder that exists: one the user added, listed and active.
        const QString project = TestEnvironment::scratchHome() + u"/project"_s;
        QDir().mkpath(project);
        vm.threadsFeature().addProjectToSidebar(project);
        route->gate.open();
        object = loader.create(
            QUrl(u"qrc:/Corvane/Ui/Composer/Composer.qml"_s), { { u"viewModel"_s, QVariant::fromValue(&vm) } });
        composer = qobject_cast<QQuickItem *>(object.get());
        if (!composer)
            return;
        window.resize(640, 400);
        composer->setParentItem(window.contentItem());
        composer->setWidth(640);
        composer->setY(100);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        textArea = composer->findChild<QQuickItem *>(u"composerTextArea"_s);
        controller = composer->findChild<ComposerTextDocument *>();
        if (textArea)
            textArea->forceActiveFocus();
    }
    ~ComposerWindow() override
    {
        if (composer)
            composer->setParentItem(nullptr);
        object.reset();
    }

    QString text() { return vm.composerController().state().text.get(); }
    void type(const QString &keys)
    {
        for (const QChar c : keys)
            QTest::keyClick(&window, c.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&window, key, modifiers); }
    double textViewHeight() const { return textArea ? textArea->parentItem()->parentItem()->height() : 0; }

    // The prompts of the runs the composer started, once each run has ended.
    QStringList sentPrompts()
    {
        EXPECT_TRUE(waitUntil([&] {
            settleBackgroundWork();
            return vm.runsFeature().state().runs.isEmpty();
        }));
        QStringList prompts;
        for (const RunTaskInputs &inputs : route->given())
            prompts.append(inputs.prompt);
        return prompts;
    }

    std::shared_ptr<HeldRoute> route = std::make_shared<HeldRoute>();
    TestPorts ports{ .claudeRoute = route };
    AppViewModel vm{ ports.services() };
    QmlTestLoader loader;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem *composer = nullptr;
    QQuickItem *textArea = nullptr;
    ComposerTextDocument *controller = nullptr;
};

} // namespace

// Every view of the composer is made, shown and drawn without a single QML warning, also under
// reduced motion.
TEST_P(ComposerViews, CreatesAndDrawsWithoutWarnings)
{
    vm.composerController().offerInstalledSkills({ skill(u"Review"_s), skill(u"Deploy"_s) });
    for (const bool reduceMotion : { false, true }) {
        MotionPreferences::instance().setReduceMotion(reduceMotion);
        auto object = loader.createFromData(imports + GetParam().qml, { { u"vm"_s, QVariant::fromValue(&vm) } });
        ASSERT_TRUE(object);
        QQuickWindow window;
        window.resize(700, 300);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        ASSERT_TRUE(item);
        item->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grabWindow();
        item->setParentItem(nullptr);
    }
    MotionPreferences::instance().setReduceMotion(false);
}

INSTANTIATE_TEST_SUITE_P(Composer, ComposerViews,
    testing::Values(ViewCase{ "Composer",
                        "Item { required property AppViewModel vm; width: 640; height: 200;"
                        " Composer { width: 640; viewModel: vm } }" },
        ViewCase{ "PromptCard",
            "Item { property var vm; width: 600; height: 120; ComposerPromptCard { width: 600; isDropTargeted: true;"
            " Text { text: 'Allow?' } } }" },
        ViewCase{ "MenuRows",
            "Column { property var vm; width: 300; ComposerMenuRow { width: 300; mark: '+'; title: 'Attachment';"
            " subtitle: 'Photos & files' } ComposerMenuRow { width: 300; title: 'Diff';"
            " imageSource: ImageResources.composerDiffIcon; isSelected: true; trailingMark: '\u2713' }"
            " ComposerMenuRow { width: 300; title: 'Terminal'; isDisabled: true; tint: 'orange';"
            " usageCard: Component { Text { text: 'usage' } } } }" },
        ViewCase{ "SmallControls",
            "Row { property var vm; ComposerCardProgressRing { completed: 3; total: 4 }"
            " ComposerCardProgressRing { total: 0 } ComposerMenuIcon { mark: 'x' } }" },
        ViewCase{ "SkillList",
            "Item { required property AppViewModel vm; width: 500; height: 200;"
            " ComposerSkillSuggestionList { width: 500; suggestions: vm.composer.skillSuggestions;"
            " highlightedID: 'installed:review' } }" }),
    [](const auto &info) { return std::string(info.param.name); });

// Enter sends and never breaks the line, also with another modifier and from the keypad;
// Shift+Enter breaks the line.
TEST_F(ComposerWindow, EnterSendsShiftEnterBreaksTheLine)
{
    ASSERT_TRUE(textArea && textArea->hasActiveFocus());
    EXPECT_TRUE(composer->property("isBare").toBool());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } enters[] = { { Qt::Key_Return, {} }, { Qt::Key_Return, Qt::AltModifier }, { Qt::Key_Enter, Qt::KeypadModifier } };
    QStringList expected;
    for (const auto &enter : enters) {
        type(u"hello"_s);
        EXPECT_EQ(text(), u"hello"_s);
        EXPECT_FALSE(composer->property("isBare").toBool());
        press(Qt::Key_Return, Qt::ShiftModifier);
        type(u"world"_s);
        EXPECT_EQ(text(), u"hello\nworld"_s);
        EXPECT_EQ(sentPrompts(), expected);

        press(enter.key, enter.modifiers);
        expected.append(u"hello\nworld"_s);
        EXPECT_EQ(sentPrompts(), expected) << "sent as typed, without a line break";
        EXPECT_EQ(text(), QString()) << "the send took the text";
    }
}

// Paste inserts plain text only: no formatting, no token characters; only an image pastes nothing.
TEST_F(ComposerWindow, PastesPlainText)
{
    ASSERT_TRUE(textArea);
    auto *rich = new QMimeData;
    rich->setHtml(u"<b>bold</b> words"_s);
    rich->setText(u"bold "_s + token + u"words"_s);
    QGuiApplication::clipboard()->setMimeData(rich);
    type(u"say "_s);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), u"say bold words"_s);
    EXPECT_TRUE(controller->tokenIDs().isEmpty());

    auto *image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), u"say bold words"_s);
}

// The text view is 30 points high while the text fits one line, grows by a line height for each
// further line up to the eighth, then stays and scrolls.
TEST_F(ComposerWindow, GrowsToEightLines)
{
    ASSERT_TRUE(textArea);
    EXPECT_EQ(textViewHeight(), 30);
    QList<double> heights;
    type(u"1"_s);
    for (int line = 2; line <= 11; ++line) {
        press(Qt::Key_Return, Qt::ShiftModifier);
        type(QString::number(line));
        QCoreApplication::processEvents();
        heights.append(textViewHeight());
    }
    const double lineHeight = heights.at(1) - heights.at(0);
    EXPECT_GT(lineHeight, 10);
    // Lines 2 to 8 add a line each; from the ninth line on the height stays.
    for (int i = 1; i < 7; ++i)
        EXPECT_NEAR(heights.at(i) - heights.at(i - 1), lineHeight, 1.0) << "line " << i + 2;
    EXPECT_EQ(heights.at(7), heights.at(6));
    EXPECT_EQ(heights.at(9), heights.at(6));
    EXPECT_NEAR(heights.at(6), 8 * lineHeight + 12, 2.0);
}

// Typing a skill query opens the suggestions; Down moves the highlight, Return takes the skill as a
// token in place of the query and sends nothing; deleting the token deselects the skill.
TEST_F(ComposerWindow, SkillQueryBecomesAToken)
{
    ASSERT_TRUE(textArea && controller);
    vm.composerController().offerInstalledSkills({ skill(u"Review"_s), skill(u"Refactor"_s) });
    type(u"please /re"_s);
    EXPECT_TRUE(vm.composer()->showsSkillSuggestions());
    EXPECT_EQ(vm.composer()->highlightedSuggestionID(), u"installed:review"_s);
    press(Qt::Key_Down);
    EXPECT_EQ(vm.composer()->highlightedSuggestionID(), u"installed:refactor"_s);
    press(Qt::Key_Return);
    EXPECT_TRUE(sentPrompts().isEmpty());
    EXPECT_EQ(text(), u"please "_s + token);
    EXPECT_EQ(vm.composerController().state().selectedSkillIDs.get(), QStringList{ u"installed:refactor"_s });
    EXPECT_EQ(controller->tokenIDs(), QStringList{ u"installed:refactor"_s });
    EXPECT_FALSE(vm.composer()->showsSkillSuggestions());

    // The caret sits behind the token: typing goes on after it, as plain text.
    type(u" now"_s);
    EXPECT_EQ(text(), u"please "_s + token + u" now"_s);
    EXPECT_EQ(controller->tokenIDs(), QStringList{ u"installed:refactor"_s });

    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Backspace);
    EXPECT_EQ(text(), u"please "_s);
    EXPECT_TRUE(vm.composerController().state().selectedSkillIDs.get().isEmpty());

    // Escape closes an open list and is taken; with the list closed Escape is not the composer's.
    type(u"/"_s);
    EXPECT_TRUE(vm.composerController().state().isSkillPickerActive.get());
    press(Qt::Key_Escape);
    EXPECT_FALSE(vm.composerController().state().isSkillPickerActive.get());
}

// Tokens come from the bound text and skills: the n-th U+FFFC draws the n-th skill; extra
// characters stay plain and extra skills get no token. Deleting the first of two tokens reports
// only the second.
TEST_F(ComposerWindow, TokensFollowTheTextAndTheSkills)
{
    ASSERT_TRUE(controller);
    vm.composerController().offerInstalledSkills({ skill(u"A"_s), skill(u"B"_s) });
    ComposerController &composer = vm.composerController();
    composer.setSelectedComposerSkillIDs({ u"installed:a"_s, u"installed:b"_s });
    vm.composerController().setComposerTextProgrammatically(token + u" and "_s + token + token);
    EXPECT_EQ(controller->tokenIDs(), (QStringList{ u"installed:a"_s, u"installed:b"_s }));
    EXPECT_EQ(controller->documentText(), token + u" and "_s + token + token);

    composer.setSelectedComposerSkillIDs({ u"installed:a"_s });
    EXPECT_EQ(controller->tokenIDs(), QStringList{ u"installed:a"_s });

    composer.setSelectedComposerSkillIDs({ u"installed:a"_s, u"installed:b"_s });
    vm.composerController().setComposerTextProgrammatically(token + u"x"_s + token);
    QMetaObject::invokeMethod(textArea, "select", Q_ARG(int, 0), Q_ARG(int, 1));
    press(Qt::Key_Delete);
    EXPECT_EQ(text(), u"x"_s + token);
    EXPECT_EQ(composer.state().selectedSkillIDs.get(), QStringList{ u"installed:b"_s });
}

TEST(SkillToken, SizeFollowsTheName)
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const double nameWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(u"Review"_s));
    EXPECT_EQ(SkillTokenObject::tokenSize(u"Review"_s), QSizeF(nameWidth + 33, 20));
}

// The line being typed stays whole in view: a single line is not scrolled, and past the eighth
// line the view follows the caret.
TEST_F(ComposerWindow, TheCaretLineStaysInView)
{
    ASSERT_TRUE(textArea);
    QQuickItem *view = textArea->parentItem()->parentItem();
    const auto caretInView = [&] {
        const QRectF caret = textArea->property("cursorRectangle").toRectF();
        const double top = view->property("contentY").toDouble();
        return caret.top() >= top && caret.bottom() <= top + view->height();
    };
    type(u"Reply with the single word PONG"_s);
    EXPECT_EQ(view->property("contentY").toDouble(), 0);
    EXPECT_TRUE(caretInView());
    for (int line = 2; line <= 12; ++line) {
        press(Qt::Key_Return, Qt::ShiftModifier);
        type(QString::number(line));
        QCoreApplication::processEvents();
        EXPECT_TRUE(caretInView()) << "line " << line;
    }
    EXPECT_GT(view->property("contentY").toDouble(), 0);
}

// The text item's built-in caret, which the composer's own caret replaces, asks for no repaint when
// it ticks: the item stays clean, so the window draws nothing for it.
TEST_F(ComposerWindow, TheTextItemsOwnCaretTickAsksForNoRepaint)
{
    ASSERT_TRUE(textArea);
    QObject *control = nullptr;
    for (QObject *child : textArea->children()) {
        if (child->inherits("QQuickTextControl"))
            control = child;
    }
    ASSERT_TRUE(control);
    VirtualClock clock;
    CaretBlinkTimeout timeout(clock);
    clock.advance(CaretBlinkTimeout::defaultTimeout);
    ASSERT_FALSE(timeout.isBlinking());

    QQuickItemPrivate *item = QQuickItemPrivate::get(textArea);
    const auto asksForRepaint
        = [&] { return item->polishScheduled || (item->dirtyAttributes & QQuickItemPrivate::Content); };
    ASSERT_TRUE(waitUntil([&] { return !asksForRepaint(); })) << "the text item is drawn";
    // The tick is delivered at once, as the control's own timer delivers it.
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "updateCursorRequest", Qt::DirectConnection));
    EXPECT_FALSE(asksForRepaint()) << "the built-in caret's tick asked for a repaint";
}

// With no key or click for the idle time the caret stops blinking and stays drawn; a key or a click
// anywhere starts it again, and the idle time counts from the last of them.
TEST_F(ComposerWindow, TheCaretStopsBlinkingWhileTheWindowIsIdle)
{
    ASSERT_TRUE(textArea);
    QStyleHints *hints = QGuiApplication::styleHints();
    const int desktopPeriod = hints->cursorFlashTime();
    ASSERT_GT(desktopPeriod, 0);
    VirtualClock clock;
    std::optional<CaretBlinkTimeout> timeout(std::in_place, clock);
    QObject *blink = composer->findChild<QObject *>(u"composerCaretBlink"_s);
    ASSERT_TRUE(blink);
    QQuickItem *shape = composer->findChild<QQuickItem *>(u"composerCaretShape"_s);
    ASSERT_TRUE(shape);
    const auto blinking = [&] { return blink->property("running").toBool(); };
    ASSERT_TRUE(waitUntil(blinking));

    clock.advance(CaretBlinkTimeout::defaultTimeout - std::chrono::seconds(1));
    EXPECT_TRUE(blinking());
    type(u"a"_s);
    clock.advance(CaretBlinkTimeout::defaultTimeout - std::chrono::seconds(1));
    EXPECT_TRUE(blinking()) << "the key restarts the idle time";
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(blinking());
    EXPECT_EQ(hints->cursorFlashTime(), 0) << "every text input of the process stops blinking";
    EXPECT_TRUE(shape->isVisible()) << "the caret stays drawn";

    type(u"b"_s);
    EXPECT_TRUE(blinking());
    EXPECT_EQ(hints->cursorFlashTime(), desktopPeriod);
    clock.advance(CaretBlinkTimeout::defaultTimeout);
    EXPECT_FALSE(blinking());

    const QPoint inText = textArea->mapToScene(QPointF(10, textArea->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, {}, inText);
    EXPECT_TRUE(blinking());
    clock.advance(CaretBlinkTimeout::defaultTimeout);
    EXPECT_FALSE(blinking());

    timeout.reset();
    EXPECT_EQ(hints->cursorFlashTime(), desktopPeriod) << "the desktop's period comes back";
    EXPECT_TRUE(blinking());
    EXPECT_EQ(text(), u"ab"_s);
}

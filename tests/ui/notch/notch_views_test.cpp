#include "corpus_fixture.h"
#include "fake_notch_chat_window.h"
#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "shown_item.h"
#include "storage/thread_listing.h"
#include "test_environment.h"
#include "ui/effects/render_capabilities.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DeckPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_NotchPlugin)

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace std::chrono_literals;

namespace {

QByteArray onDarkSurface(const QByteArray &view)
{
    return "import QtQuick\nimport Corvane.Ui.Deck\nimport Corvane.Ui.Notch\nRectangle {\n id: root\n"
           " color: \"#1e1e20\"\n required property NotchBarViewModel bar\n"
           " required property NotchPanelViewModel panel\n"
        + view + "\n}";
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

void click(QQuickWindow &window, QQuickItem *item)
{
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// The names of the window's visible buttons, as assistive technology reads them; unnamed ones count.
QStringList buttonNames(QQuickWindow &window, int &unnamed)
{
    QStringList names;
    unnamed = 0;
    QList<QAccessibleInterface *> pending{ QAccessible::queryAccessibleInterface(&window) };
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        if (!node || node->state().invisible)
            continue;
        if (node->role() == QAccessible::Button) {
            const QString name = node->text(QAccessible::Name);
            name.isEmpty() ? void(++unnamed) : names.append(name);
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
    }
    return names;
}

class NotchViews : public testing::Test
{
protected:
    VirtualClock clock;
    FakeNotchChatWindow window;
    QmlTestLoader loader;

    QVariantMap inputs(NotchBarViewModel &bar, NotchPanelViewModel &panel)
    {
        return { { u"bar"_s, QVariant::fromValue(&bar) }, { u"panel"_s, QVariant::fromValue(&panel) } };
    }
};

} // namespace

TEST_F(NotchViews, EachComponentIsMadeWithoutWarnings)
{
    window.folderList = { folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 3), thread(u"B"_s, 2) }) };
    window.busyThreads = { u"A"_s };
    window.unseen = { u"B"_s };
    NotchBarViewModel bar(window, window.feed(), window, clock);
    NotchPanelViewModel panel(window, window.feed(), clock);
    const QByteArray cases[] = {
        "NotchFloatingChatCircle { chatId: \"thread:A\"; monogram: \"A\"; accessibleLabel: \"Fix, Working\"; "
        "status: ChatDeckCardModel.Working; badge: NotchFloatingChatModel.NoBadge; energyTint: \"purple\"; "
        "showsDismissControl: false; diameter: 38; showsPreview: false; previewHeight: 184; preview: null }",
        "NotchFloatingChatCircle { chatId: \"thread:B\"; monogram: \"B\"; accessibleLabel: \"Fix, Completed\"; "
        "status: ChatDeckCardModel.Completed; badge: NotchFloatingChatModel.CompletedBadge; energyTint: \"\"; "
        "showsDismissControl: true; diameter: 38; showsPreview: false; previewHeight: 184; preview: null }",
        "NotchPanelCard { width: 380; itemId: \"thread:A\"; title: \"Fix login\"; folderTitle: \"api\"; age: \"5m\"; "
        "status: ChatDeckCardModel.Working; energyTint: \"blue\"; isCurrent: true; cardHeight: 84; "
        "glowColor: \"orange\"; accessibleLabel: \"Fix login, api, Working\"; accessibleValue: \"0 images\"; "
        "toolTip: \"Open Fix login\"; index: 2; hasSettled: false; imagePaths: [\"/nowhere/a.png\", "
        "\"/nowhere/b.png\"]; showsPeek: true }",
        "NotchCardImagePeek { width: 380; paths: [\"/nowhere/a.png\", \"/nowhere/b.png\", \"/nowhere/c.png\"] }",
        "NotchPanelToolbar { width: 380; controller: root.panel }",
        "NotchPanelFooter { controller: root.panel }",
        "RecentChatsPanel { controller: root.panel }",
        "NotchPill { controller: root.bar }",
    };
    const bool plainEffects = RenderCapabilities::instance().usesPlainEffects();
    for (const bool plain : { true, false }) {
        RenderCapabilities::instance().setUsesPlainEffects(plain);
        for (const QByteArray &qml : cases) {
            auto item = loader.createFromData(onDarkSurface(qml), inputs(bar, panel));
            ASSERT_TRUE(item) << qml.constData();
            ShownItem shown(item.get(), QSize(600, 700));
        }
    }
    RenderCapabilities::instance().setUsesPlainEffects(plainEffects);
}

// The panel over the chats the real CLIs wrote (the fixture corpus), in a window: the filter pills
// and the search narrow the list, the new-chat button asks its host for a new chat, a card opens
// its chat, and every button has a name.
TEST_F(NotchViews, CorpusPanelInAWindow)
{
    copyCorpusToHome();
    window.folderList = ClaudeStorageService::loadThreadSummaries();
    QList<ClaudeThreadSummary> all;
    for (const ClaudeThreadFolder &listed : std::as_const(window.folderList)) {
        for (const ClaudeThreadSummary &summary : listed.threads) {
            if (summary.kind == ClaudeThreadKind::Primary)
                all.append(summary);
        }
    }
    ASSERT_GE(all.size(), 6);
    window.busyThreads = { all.at(2).id };
    window.selectedID = all.at(1).id;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(230, 90, 60));
    const QString picturePath = TestEnvironment::scratchHome() + u"/shot.png"_s;
    ASSERT_TRUE(picture.save(picturePath));
    window.threadImages.insert(all.at(1).id, { picturePath, u"/nowhere/gone.png"_s });

    NotchBarViewModel bar(window, window.feed(), window, clock);
    NotchPanelViewModel panel(window, window.feed(), clock);
    QSignalSpy newChats(&panel, &NotchPanelViewModel::newChatRequested);
    QSignalSpy picked(&panel, &NotchPanelViewModel::itemSelected);
    auto root = loader.createFromData(
        onDarkSurface("RecentChatsPanel { anchors.fill: parent; controller: root.panel }"), inputs(bar, panel));
    ASSERT_TRUE(root);
    ShownItem shown(root.get(), QSize(400, 760));
    clock.advance(16ms);
    ASSERT_TRUE(panel.hasSettled());
    const int total = panel.cards()->rowCount();
    EXPECT_EQ(total, all.size());
    // The shown card's pictures load; the newest with a tint gives the card its glow.
    const auto glowOf
        = [&](const QString &itemID) { return panel.cards()->rows().at(panel.cards()->rowOfItem(itemID)).glowColor; };
    ASSERT_TRUE(waitUntil([&] { return glowOf(panel.scrollTargetID()).isValid(); }));
    const QColor glow = glowOf(panel.scrollTargetID());
    EXPECT_GT(glow.redF(), glow.greenF()) << "the picture's warm red";
    EXPECT_GT(glow.greenF(), glow.blueF());
    QTest::qWait(500); // for the picture only: it decides nothing
    shown.window.grabWindow().save(TestEnvironment::binaryDir() + u"/notch_panel.png"_s);

    // The shown card's button is made as the list scrolls it into place: wait for it.
    const QStringList expectedNames{ u"Start a new chat"_s, u"All"_s, u"Working"_s, u"Search chats"_s,
        u"Show recent chats as a sidebar"_s,
        panel.cards()->rows().at(panel.cards()->rowOfItem(panel.scrollTargetID())).accessibleLabel };
    int unnamed = 0;
    QStringList names;
    waitUntil([&] {
        unnamed = 0;
        names = buttonNames(shown.window, unnamed);
        return std::ranges::all_of(expectedNames, [&](const QString &expected) { return names.contains(expected); });
    });
    EXPECT_EQ(unnamed, 0) << names.join(u" | ").toStdString();
    for (const QString &expected : expectedNames)
        EXPECT_TRUE(names.contains(expected))
            << expected.toStdString() << " among " << names.join(u" | ").toStdString();

    click(shown.window, findItem(shown.window.contentItem(), u"notchPill:status:Working"_s));
    EXPECT_EQ(panel.cards()->rowCount(), 1);
    click(shown.window, findItem(shown.window.contentItem(), u"notchPill:all"_s));
    EXPECT_EQ(panel.cards()->rowCount(), total);

    click(shown.window, findItem(shown.window.contentItem(), u"deckSearchButton"_s));
    ASSERT_TRUE(panel.isSearchActive());
    const QString searched = panel.cards()->rows().at(3).id;
    const QString term = panel.cards()->rows().at(3).title.split(u' ').first();
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *field = findItem(shown.window.contentItem(), u"deckSearchField"_s);
        return field && field->hasActiveFocus();
    }));
    for (const QChar character : term)
        QTest::keyClick(&shown.window, character.toLatin1());
    EXPECT_EQ(panel.searchQuery(), term);
    EXPECT_LT(panel.cards()->rowCount(), total);
    EXPECT_GE(panel.cards()->rowOfItem(searched), 0);
    QTest::qWait(300); // for the picture only: it decides nothing
    shown.window.grabWindow().save(TestEnvironment::binaryDir() + u"/notch_panel_search.png"_s);

    click(shown.window, findItem(shown.window.contentItem(), u"notchNewChatButton"_s));
    EXPECT_EQ(newChats.size(), 1);

    // A keyboard user reaches the new-chat button with Tab and starts a chat with Return.
    QQuickItem *newChat = findItem(shown.window.contentItem(), u"notchNewChatButton"_s);
    for (int presses = 0; presses < 40 && !newChat->hasActiveFocus(); ++presses)
        QTest::keyClick(&shown.window, Qt::Key_Tab);
    ASSERT_TRUE(newChat->hasActiveFocus());
    QTest::keyClick(&shown.window, Qt::Key_Return);
    EXPECT_EQ(newChats.size(), 2);

    const QString first = panel.cards()->rows().at(0).id;
    ASSERT_TRUE(waitUntil([&] { return findItem(shown.window.contentItem(), u"notchCard:"_s + first); }));
    click(shown.window, findItem(shown.window.contentItem(), u"notchCard:"_s + first));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<ChatDeckItem>().id(), first);
}

// A card is as tall as what it shows: its header and title sit between even paddings (24 points,
// 12 compact), whether the title takes one line or two.
TEST_F(NotchViews, CardTextFillsTheCardBetweenEvenPaddings)
{
    window.folderList = { folder(u"/p/api"_s, u"api"_s,
        { thread(u"A"_s, 3, u"Fix login"_s),
            thread(u"B"_s, 2,
                u"Move the whole settings screen over to the new layout engine and keep every control"_s) }) };
    NotchBarViewModel bar(window, window.feed(), window, clock);
    NotchPanelViewModel panel(window, window.feed(), clock);
    auto root = loader.createFromData(
        onDarkSurface("RecentChatsPanel { anchors.fill: parent; controller: root.panel }"), inputs(bar, panel));
    ASSERT_TRUE(root);
    ShownItem shown(root.get(), QSize(400, 760));
    clock.advance(16ms);
    for (const bool compact : { false, true }) {
        if (panel.compactCards() != compact)
            panel.toggleCompact();
        const double padding = compact ? 12 : 24;
        for (const QString &id : { u"thread:A"_s, u"thread:B"_s }) {
            SCOPED_TRACE((id + (compact ? u" compact"_s : u""_s)).toStdString());
            QQuickItem *card = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                card = findItem(shown.window.contentItem(), u"notchCard:"_s + id);
                return card && card->height() > 0;
            }));
            QQuickItem *title = findItem(card, u"notchCardTitle"_s);
            ASSERT_TRUE(title);
            const QRectF text = title->mapRectToItem(card, QRectF(0, 0, title->width(), title->height()));
            EXPECT_NEAR(card->height() - text.bottom(), padding, 2) << "card " << card->height();
            const QQuickItem *content = title->parentItem();
            EXPECT_NEAR(content->mapToItem(card, QPointF(0, 0)).y(), padding, 1);
        }
    }
}

// The pill in a window: a working chat's circle beside it, a click opens the panel under it, whose
// new-chat button starts a new chat in the current project.
TEST_F(NotchViews, PillWithCirclesAndItsPanel)
{
    window.folderList = { folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 3, u"Fix login"_s) }),
        folder(u"/p/web"_s, u"web"_s, { thread(u"B"_s, 2, u"Dark mode"_s), thread(u"C"_s, 1, u"Footer"_s) }) };
    window.selectedID = u"A"_s;
    window.selected = window.folderList.at(0).threads.at(0);
    window.busyThreads = { u"B"_s };
    window.permissionThreads = { u"C"_s };
    NotchBarViewModel bar(window, window.feed(), window, clock);
    NotchPanelViewModel panel(window, window.feed(), clock);
    auto root
        = loader.createFromData(onDarkSurface("NotchPill { x: 200; y: 10; controller: root.bar }"), inputs(bar, panel));
    ASSERT_TRUE(root);
    ShownItem shown(root.get(), QSize(700, 760));
    QQuickItem *content = shown.window.contentItem();
    ASSERT_TRUE(findItem(content, u"notchCircle:thread:B"_s));
    ASSERT_TRUE(findItem(content, u"notchCircle:thread:C"_s));

    int unnamed = 0;
    QStringList names = buttonNames(shown.window, unnamed);
    EXPECT_EQ(unnamed, 0);
    for (const QString &expected :
        { u"Fix login. Show recent chats"_s, u"Dark mode, Working"_s, u"Footer, Needs approval"_s })
        EXPECT_TRUE(names.contains(expected))
            << expected.toStdString() << " among " << names.join(u" | ").toStdString();

    click(shown.window, findItem(content, u"notchPill"_s));
    ASSERT_TRUE(bar.showsOverlay());
    clock.advance(16ms);
    ASSERT_TRUE(waitUntil([&] { return findItem(content, u"notchNewChatButton"_s); }));
    QTest::qWait(500); // for the picture only: it decides nothing
    shown.window.grabWindow().save(TestEnvironment::binaryDir() + u"/notch_pill_panel.png"_s);
    click(shown.window, findItem(content, u"notchNewChatButton"_s));
    EXPECT_EQ(window.startedIn, QStringList{ u"/work/current"_s });
    EXPECT_FALSE(bar.isOverlayOpen());
}

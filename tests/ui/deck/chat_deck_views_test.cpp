#include "../../viewmodel/chats/fake_chat_deck_window.h"
#include "accessibility_tree.h"
#include "corpus_fixture.h"
#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "shown_item.h"
#include "storage/thread_listing.h"
#include "test_environment.h"
#include "ui/deck/chat_deck_escape_monitor.h"
#include "ui/effects/render_capabilities.h"
#include "viewmodel/chats/chat_deck_anchor_model.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QImage>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_DeckPlugin)

using namespace Qt::StringLiterals;
using namespace DeckFixture;
using namespace std::chrono_literals;

namespace {

// The accessibility tree is published whether or not a screen reader asked for it, so a test can
// read it over the desktop's bus (set before the application starts).
[[maybe_unused]] const bool accessibilityAlwaysOn = [] { return qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }();

// What a card shows, as its delegate passes it.
const QByteArray cardFace = R"(title: "Fix login"; folderTitle: "api"; age: "5m"; previewText: "Draft in progress";
    isDraftPreview: true; status: ChatDeckCardModel.Working; providers: ["claude", "codex"];
    providersLabel: "Models used: Claude, Codex"; peekPaths: ["/nowhere/a.png", "/nowhere/b.png"])";

QByteArray onDarkSurface(const QByteArray &view)
{
    return "import QtQuick\nimport Corvane.Ui.Deck\nRectangle {\n id: root\n color: \"#1e1e20\"\n"
           " required property ChatDeckOverviewViewModel controller\n required property ChatDeckAnchorModel anchor\n"
        + view + "\n}";
}

// An item of the window by its object name, anywhere in its visual tree (a view's delegates and a
// popup's items are no object children of the view).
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

QQuickItem *findItem(QQuickWindow &window, const QString &name)
{
    return findItem(window.contentItem(), name);
}

void click(QQuickWindow &window, QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, button, {}, centre.toPoint());
}

// Every card of the deck the view has made has come in: faded in and at its full size.
bool cardsHaveComeIn(QQuickItem *root)
{
    const QList<QQuickItem *> children = root->childItems();
    return std::ranges::all_of(children, [](QQuickItem *child) {
        if (child->objectName().startsWith(u"deckCard:"_s) && (child->opacity() < 1 || child->scale() != 1))
            return false;
        return cardsHaveComeIn(child);
    });
}

// Types ASCII text into the window's focus, key by key.
void typeText(QQuickWindow &window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(&window, character.toLatin1());
}

} // namespace

class DeckViews : public testing::Test
{
protected:
    VirtualClock clock;
    FakeChatDeckWindow window;
    ChatDeckOrderModel order;
    ChatDeckAnchorModel anchor;
    QmlTestLoader loader;

    QVariantMap inputs(ChatDeckOverviewViewModel &controller)
    {
        return { { u"controller"_s, QVariant::fromValue(&controller) }, { u"anchor"_s, QVariant::fromValue(&anchor) } };
    }
};

TEST_F(DeckViews, EachComponentIsMadeWithoutWarnings)
{
    window.folderList = { folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 3) }) };
    ChatDeckOverviewViewModel controller(window, window.feed(), order, clock);
    const QByteArray card = cardFace + "\n";
    const QByteArray cases[] = {
        "ChatDeckIconButton { systemImage: \"gearshape\"; helpText: \"Settings\"; diameter: 28 }",
        "ChatDeckFolderPill { title: \"api\"; isSelected: true }",
        "ChatDeckArchiveButton {}",
        "ChatDeckModelIconCluster { providers: [\"claude\", \"kimi-modal\"]; label: \"Models used\"; iconDiameter: 13; "
        "glyphSize: 9 }",
        "ChatDeckCardImageThumbnail { width: 62; height: 52; path: \"/nowhere/a.png\" }",
        "ChatDeckCardImagePeek { paths: [\"/nowhere/a.png\"]; thumbnailWidth: 62; thumbnailHeight: 52; "
        "visibleHeight: 44 }",
        "ChatDeckSearchField { text: \"login\"; isActive: true; diameter: 34 }",
        "ChatDeckSurfaceBackground { width: 300; height: 260; cornerRadius: 20; isSelected: true; isHovering: false }",
        "ChatDeckWorkingBorder { width: 300; height: 260; energyTint: \"\" }",
        "ChatDeckCardShadowPlate { width: 300; height: 260; isFlightActive: false; isHovering: true; isSelected: true "
        "}",
        "ChatDeckCardHeader { width: 260; providers: [\"claude\"]; providersLabel: \"Models used: Claude\"; "
        "folderTitle: \"api\"; age: \"now\"; status: ChatDeckCardModel.NeedsApproval; isSelected: false }",
        "ChatDeckCardTile { width: 300; height: 268; isSelected: false; isHovering: true; " + card + "}",
        "ChatDeckSummaryCard { width: 300; height: 268; isSelected: true; reportsFrame: true; "
        "isHeroFlightActive: true; heroProgress: 0.5; handoffProgress: 0; heroCardRect: Qt.rect(0, 0, 300, 268); "
        "chatRect: Qt.rect(0, 0, 900, 700); frameReportToken: 1; coordinateSpace: root; viewportTop: 0; "
        "viewportHeight: 600; canArchive: true; energyTint: \"purple\"; accessibleLabel: \"Fix login, api, Working\"; "
            + card + "}",
        "ChatDeckEmptyState { isRefreshing: false; hasQuery: true; text: \"No chats match “x”.\" }",
        "ChatDeckHeaderEntrance { width: 400; isOpen: true; openDelay: 30; Rectangle { width: 10; height: 10 } }",
        "ChatDeckSearchRow { width: 900; controller: root.controller }",
        "ChatDeckFilterRow { width: 900; controller: root.controller }",
        "ChatDeckCardGrid { width: 900; height: 600; controller: root.controller; contentWidth: 900; "
        "coordinateSpace: root }",
        "ChatDeckOverview { anchors.fill: parent; controller: root.controller }",
        "ChatDeckZoom { anchors.fill: parent; progress: 0.6; anchorModel: root.anchor; "
        "contentFrame: Qt.rect(0, 0, 900, 700); isZoomingIntoChat: false; handoffProgress: 0; "
        "Rectangle { anchors.fill: parent; color: \"steelblue\" } }",
        "ChatContextMenu {}",
        "RenameChatDialog {}",
    };
    anchor.setRect(QRectF(100, 100, 300, 268));
    const bool plainEffects = RenderCapabilities::instance().usesPlainEffects();
    for (const bool plain : { true, false }) {
        RenderCapabilities::instance().setUsesPlainEffects(plain);
        for (const QByteArray &qml : cases) {
            auto item = loader.createFromData(onDarkSurface(qml), inputs(controller));
            ASSERT_TRUE(item) << qml.constData();
            ShownItem shown(item.get(), QSize(900, 700));
        }
    }
    RenderCapabilities::instance().setUsesPlainEffects(plainEffects);
}

// With more folders than the strip holds, no pill is drawn cut by the strip's edge: one that would
// reach past it fades out there, and the pills at the end with nothing beyond stay whole.
TEST_F(DeckViews, FolderStripDrawsNoPillCutByItsEdge)
{
    QList<ClaudeThreadFolder> folders;
    for (int i = 0; i < 10; ++i)
        folders.append(folder(u"/p/folder-%1"_s.arg(i), u"a-rather-long-folder-name-%1"_s.arg(i),
            { thread(u"T%1"_s.arg(i), i, u"Chat %1"_s.arg(i)) }));
    window.folderList = folders;
    ChatDeckOverviewViewModel controller(window, window.feed(), order, clock);
    auto item = loader.createFromData(
        onDarkSurface("ChatDeckFilterRow { width: 640; controller: root.controller }"), inputs(controller));
    ASSERT_TRUE(item);
    ShownItem shown(item.get(), QSize(700, 200));
    QQuickItem *strip = findItem(qobject_cast<QQuickItem *>(item.get()), u"deckFolderStrip"_s);
    ASSERT_TRUE(strip);
    const auto contentWidth = [&] { return strip->property("contentWidth").toDouble(); };
    const auto scrollTo = [&](double x) { strip->setProperty("contentX", x); };
    ASSERT_TRUE(waitUntil([&] { return contentWidth() > strip->width() + 100; })) << "the pills overflow";
    auto *content = strip->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(content);
    // The pills settle into their fade (their opacity follows with a short animation).
    const auto check = [&](const char *where) {
        int whole = 0;
        int cut = 0;
        const bool settled = waitUntil([&] {
            whole = cut = 0;
            for (QQuickItem *pill : content->childItems().first()->childItems()) {
                if (!pill->isVisible() || pill->width() <= 0 || pill->opacity() < 0.01)
                    continue;
                const QRectF drawn = pill->mapRectToItem(strip, QRectF(0, 0, pill->width(), pill->height()));
                ++(drawn.left() < -0.5 || drawn.right() > strip->width() + 0.5 ? cut : whole);
            }
            return cut == 0;
        });
        EXPECT_TRUE(settled) << where << ": " << cut << " pills drawn cut by the strip's edge";
        EXPECT_GE(whole, 2) << where;
    };
    check("at the start");
    scrollTo(contentWidth() - strip->width() - 37);
    check("scrolled");
    scrollTo(contentWidth() - strip->width());
    check("at the end");
}

TEST_F(DeckViews, SummaryCardReportsItsFrameAndOpensUnlessFlying)
{
    window.folderList = { folder(u"/p/api"_s, u"api"_s, { thread(u"A"_s, 3) }) };
    ChatDeckOverviewViewModel controller(window, window.feed(), order, clock);
    auto surface
        = loader.createFromData(onDarkSurface("property alias card: card\n"
                                              "ChatDeckSummaryCard { id: card; x: 40; y: 30; width: 300; "
                                              "height: 268; isSelected: true; reportsFrame: true; "
                                              "isHeroFlightActive: false; heroProgress: 1; handoffProgress: 0; "
                                              "heroCardRect: Qt.rect(0, 0, 0, 0); chatRect: Qt.rect(0, 0, 0, 0); "
                                              "frameReportToken: 0; coordinateSpace: root; viewportTop: 0; "
                                              "viewportHeight: 600; canArchive: true; energyTint: \"\"; "
                                              "accessibleLabel: \"Fix login, api, Working\"; "
                                    + cardFace + "}"),
            inputs(controller));
    ASSERT_TRUE(surface);
    auto *card = surface->property("card").value<QQuickItem *>();
    ASSERT_TRUE(card);
    QSignalSpy frames(card, SIGNAL(frameReported(QRectF)));
    QSignalSpy opened(card, SIGNAL(opened(QRectF)));
    QSignalSpy prefetches(card, SIGNAL(prefetchRequested()));
    {
        ShownItem shown(surface.get(), QSize(600, 400));
        EXPECT_EQ(card->property("lastFrame").toRectF(), QRectF(40, 30, 300, 268));

        frames.clear();
        card->setProperty("frameReportToken", 1);
        ASSERT_EQ(frames.count(), 1) << "a request reports the stored frame";
        EXPECT_EQ(frames.first().at(0).toRectF(), QRectF(40, 30, 300, 268));
        card->setProperty("frameReportToken", 3);
        card->setProperty("frameReportToken", 0);
        EXPECT_EQ(frames.count(), 2) << "going back to 0 reports nothing";

        card->setProperty("isHeroFlightActive", true);
        QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(190, 160));
        EXPECT_EQ(opened.count(), 0) << "no click during its own flight";
        card->setProperty("isHeroFlightActive", false);
        prefetches.clear();
        QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(190, 160));
        ASSERT_EQ(opened.count(), 1);
        EXPECT_EQ(opened.first().at(0).toRectF(), QRectF(40, 30, 300, 268));
        EXPECT_GE(prefetches.count(), 1);

        // Hovering shows the archive button of an archivable card, and it archives at once.
        QSignalSpy archived(card, SIGNAL(archived()));
        QTest::mouseMove(&shown.window, QPoint(190, 160));
        QQuickItem *archive = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            archive = findItem(shown.window.contentItem(), u"deckArchiveButton"_s);
            return archive && archive->opacity() == 1;
        }));
        click(shown.window, archive);
        EXPECT_EQ(archived.count(), 1);
        card->setProperty("canArchive", false);
        EXPECT_FALSE(findItem(shown.window.contentItem(), u"deckArchiveButton"_s));
        frames.clear();
    }
    surface.reset();
    ASSERT_EQ(frames.count(), 1) << "a hero card that goes reports the empty rectangle";
    EXPECT_EQ(frames.first().at(0).toRectF(), QRectF());
}

// The folder strip of a deck with more folders than it has room for, read over the desktop's
// accessibility bus as a screen reader reads it: a pill scrolled out of the strip is not shown (it
// lies under "Add folder", Usage and Settings, where a click would open them), every pill that is
// shown stands inside the strip, and scrolled into view a pill is shown at its new place.
TEST_F(DeckViews, FolderPillsOutOfTheStripAreNotShown)
{
    if (QGuiApplication::platformName() != "xcb"_L1 || !AccessibilityTree::accessibilityBusAvailable())
        GTEST_SKIP() << "needs an X display and a session bus with the accessibility bus (scripts/run-tests.sh)";
    for (int index = 1; index <= 12; ++index) {
        const QString name = u"folder-%1"_s.arg(index, 2, 10, QChar(u'0'));
        window.folderList.append(folder(u"/p/"_s + name, name, { thread(name + u"-chat"_s, index) }));
    }
    ChatDeckOverviewViewModel controller(window, window.feed(), order, clock);
    controller.setOfferedSections(
        { ChatDeckOverviewViewModel::Section::Usage, ChatDeckOverviewViewModel::Section::Settings });
    auto row = loader.createFromData(onDarkSurface("ChatDeckFilterRow { x: 20; y: 20; width: 560; "
                                                   "controller: root.controller }"),
        inputs(controller));
    ASSERT_TRUE(row);
    ShownItem shown(row.get(), QSize(600, 80));
    clock.advance(16ms);
    QQuickItem *strip = findItem(shown.window, u"deckFolderStrip"_s);
    ASSERT_TRUE(strip);
    const auto onScreen
        = [&](QQuickItem *item) { return QRectF(item->mapToGlobal(QPointF(0, 0)), item->size()).toAlignedRect(); };
    struct Pill {
        QString name;
        QRect extents;
        bool showing;
    };
    // The pills as the tree reports them, once it reports them all, each laid out.
    const auto pills = [&] {
        QList<Pill> found;
        waitUntil(
            [&] {
                found.clear();
                for (const AccessibilityTree::Node &node :
                    AccessibilityTree::applicationNodes(QGuiApplication::applicationName())) {
                    if (node.role == u"push button"_s && node.name.startsWith(u"folder-"_s))
                        found.append({ node.name, node.extents, node.showing });
                }
                return found.size() == 12
                    && std::ranges::none_of(found, [](const Pill &pill) { return pill.extents.isEmpty(); });
            },
            30s);
        return found;
    };
    const auto describe = [](const Pill &pill) {
        return u"%1 at %2,%3 %4x%5%6"_s.arg(pill.name)
            .arg(pill.extents.x())
            .arg(pill.extents.y())
            .arg(pill.extents.width())
            .arg(pill.extents.height())
            .arg(pill.showing ? u" showing"_s : QString())
            .toStdString();
    };
    QList<Pill> read = pills();
    ASSERT_EQ(read.size(), 12);
    const QRect stripFrame = onScreen(strip);
    qsizetype hidden = 0;
    for (const Pill &pill : std::as_const(read)) {
        const bool inStrip = pill.extents.intersects(stripFrame);
        EXPECT_EQ(pill.showing, inStrip) << describe(pill);
        hidden += inStrip ? 0 : 1;
    }
    EXPECT_GE(hidden, 3) << "the strip has room for some pills only";

    // Scrolled to its other end, the strip shows pills it hid, and hides the ones it showed.
    const auto shownNames = [](const QList<Pill> &each) {
        QStringList names;
        for (const Pill &pill : each) {
            if (pill.showing)
                names.append(pill.name);
        }
        return names;
    };
    const QStringList shownFirst = shownNames(read);
    strip->setProperty("contentX", strip->property("contentWidth").toReal() - strip->width());
    ASSERT_TRUE(waitUntil([&] {
        read = pills();
        return !shownNames(read).isEmpty() && !shownFirst.contains(shownNames(read).constFirst());
    }));
    for (const Pill &pill : std::as_const(read))
        EXPECT_EQ(pill.showing, pill.extents.intersects(stripFrame)) << describe(pill);
    EXPECT_FALSE(shownNames(read).contains(shownFirst.constFirst()));
}

TEST_F(DeckViews, EscapeMonitorWatchesItsOwnWindowOnly)
{
    auto monitorItem = loader.createFromData(
        "import QtQuick\nimport QtQuick.Controls.Basic\nimport Corvane.Ui.Deck\nItem {\n"
        " property alias monitor: monitor\n property alias field: field\n"
        " ChatDeckEscapeMonitor { id: monitor }\n TextField { id: field; objectName: \"field\"; focus: true }\n}");
    ASSERT_TRUE(monitorItem);
    ShownItem shown(monitorItem.get(), QSize(300, 200));
    auto *monitor = monitorItem->property("monitor").value<ChatDeckEscapeMonitor *>();
    auto *field = monitorItem->property("field").value<QQuickItem *>();
    ASSERT_TRUE(monitor && field);
    field->forceActiveFocus();
    QSignalSpy escapes(monitor, &ChatDeckEscapeMonitor::escapePressed);
    EXPECT_TRUE(monitor->isMonitoring());

    QTest::keyClick(&shown.window, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
    QTest::keyClick(&shown.window, Qt::Key_X);
    EXPECT_EQ(escapes.count(), 1);
    EXPECT_EQ(field->property("text").toString(), u"x"_s) << "other keys reach the focus";

    QQuickWindow other;
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);

    monitor->setParentItem(nullptr);
    EXPECT_FALSE(monitor->isMonitoring());
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
    monitor->setParentItem(shown.item);
    EXPECT_TRUE(monitor->isMonitoring());
    monitor->setEnabled(false);
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1) << "a disabled monitor lets Escape through";
    monitor->setEnabled(true);
    QTest::keyClick(&shown.window, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 2);
}

// The deck over the chats that the real CLIs wrote (the fixture corpus), listed by the storage
// area's reader, in a window 1,000 points wide: searched, dismissed with Escape, a card picked and a
// chat renamed from its context menu. A shell stand-in selects the picked chat as the shell does.
TEST_F(DeckViews, CorpusDeckInAWindow)
{
    copyCorpusToHome();
    window.folderList = ClaudeStorageService::loadThreadSummaries();
    QList<ClaudeThreadSummary> primaries;
    for (const ClaudeThreadFolder &listed : std::as_const(window.folderList)) {
        for (const ClaudeThreadSummary &summary : listed.threads) {
            if (summary.kind == ClaudeThreadKind::Primary)
                primaries.append(summary);
        }
    }
    ASSERT_GE(primaries.size(), 6);
    const ClaudeThreadSummary shown = primaries.at(1);
    window.selectedID = shown.id;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(230, 90, 60));
    const QString picturePath = TestEnvironment::scratchHome() + u"/shot.png"_s;
    ASSERT_TRUE(picture.save(picturePath));
    window.threadImages.insert(primaries.at(0).id, { picturePath });
    window.busyThreads = { primaries.at(2).id };

    ChatDeckOverviewViewModel controller(window, window.feed(), order, clock);
    int dismissals = 0;
    QObject::connect(&controller, &ChatDeckOverviewViewModel::dismissRequested, [&] { ++dismissals; });
    QObject::connect(
        &controller, &ChatDeckOverviewViewModel::zoomIntoChatRequested, [&](const QRectF &, const ChatDeckItem &item) {
            ChatDeckFilters::selectChatDeckSource(item.source(), window.listing().selection, window);
            window.touch();
        });
    auto root = loader.createFromData(
        onDarkSurface("ChatDeckOverview { anchors.fill: parent; controller: root.controller }"), inputs(controller));
    ASSERT_TRUE(root);
    ShownItem deck(root.get(), QSize(1000, 800));
    clock.advance(16ms);
    controller.setOpen(true);
    clock.advance(ChatDeckOverviewViewModel::settleDelay);
    ASSERT_TRUE(
        waitUntil([&] { return !controller.heroID().isEmpty() && cardsHaveComeIn(deck.window.contentItem()); }));
    EXPECT_EQ(controller.heroID(), ChatDeckItemID::forThread(shown.id));

    QSet<int> columns;
    for (const ClaudeThreadSummary &summary : std::as_const(primaries)) {
        if (QQuickItem *card = findItem(deck.window, u"deckCard:"_s + ChatDeckItemID::forThread(summary.id)))
            columns.insert(qRound(card->mapToScene(QPointF()).x()));
    }
    EXPECT_EQ(columns.size(), 3) << "three columns at 1,000 points";
    deck.window.grabWindow().save(TestEnvironment::binaryDir() + u"/deck_overview.png"_s);

    click(deck.window, findItem(deck.window, u"deckSearchButton"_s));
    ASSERT_TRUE(controller.isSearchActive());
    QQuickItem *searchField = findItem(deck.window, u"deckSearchField"_s);
    ASSERT_TRUE(searchField);
    ASSERT_TRUE(waitUntil([&] { return searchField->hasActiveFocus(); }));
    // Cards of the second row, in view: one to search for, one to pick, one to rename.
    const auto cardAt = [&](int row) { return controller.cards()->rows().at(row).id; };
    const auto threadOf = [](const QString &itemID) { return itemID.mid(QStringLiteral("thread:").size()); };
    const QString searched = cardAt(3);
    const QString term = controller.cards()->rows().at(3).title.split(u' ').first();
    typeText(deck.window, term);
    EXPECT_EQ(controller.searchQuery(), term);
    EXPECT_LT(controller.cards()->rowCount(), primaries.size());
    EXPECT_GE(controller.cards()->rowOfItem(searched), 0);
    ASSERT_TRUE(waitUntil([&] { return cardsHaveComeIn(deck.window.contentItem()); }));
    deck.window.grabWindow().save(TestEnvironment::binaryDir() + u"/deck_search.png"_s);
    QTest::keyClick(&deck.window, Qt::Key_Escape);
    EXPECT_FALSE(controller.isSearchActive());
    EXPECT_EQ(controller.searchQuery(), QString());
    EXPECT_EQ(dismissals, 0);
    QTest::keyClick(&deck.window, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);

    const QString picked = cardAt(4);
    // The whole list is back; the picked card is clicked where it has come to rest.
    ASSERT_TRUE(waitUntil([&] {
        const QQuickItem *card = findItem(deck.window, u"deckCard:"_s + picked);
        return card && card->isVisible() && cardsHaveComeIn(deck.window.contentItem());
    }));
    click(deck.window, findItem(deck.window, u"deckCard:"_s + picked));
    EXPECT_EQ(controller.focusedID(), picked);
    EXPECT_EQ(window.selectedThreads, QStringList{ threadOf(picked) }) << "the picked chat opens";

    const QString renamed = cardAt(5);
    click(deck.window, findItem(deck.window, u"deckCard:"_s + renamed), Qt::RightButton);
    QQuickItem *menuItem = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menuItem = findItem(deck.window, u"renameChatMenuItem"_s);
        return menuItem && menuItem->isVisible() && menuItem->width() > 0;
    }));
    QTest::qWait(200); // the menu's fade for the picture only (it decides nothing)
    deck.window.grabWindow().save(TestEnvironment::binaryDir() + u"/deck_context_menu.png"_s);
    click(deck.window, menuItem);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        field = findItem(deck.window, u"renameChatField"_s);
        return field && field->hasActiveFocus();
    }));
    EXPECT_EQ(field->property("text").toString(), controller.renameInitialTitle(renamed));
    QTest::qWait(200); // the dialog's fade for the picture only (it decides nothing)
    deck.window.grabWindow().save(TestEnvironment::binaryDir() + u"/deck_rename.png"_s);
    QTest::keyClick(&deck.window, Qt::Key_A, Qt::ControlModifier);
    typeText(deck.window, u"Renamed from the deck"_s);
    QTest::keyClick(&deck.window, Qt::Key_Return);
    ASSERT_EQ(window.renames.size(), 1);
    EXPECT_EQ(window.renames[0], std::make_pair(threadOf(renamed), u"Renamed from the deck"_s));
    EXPECT_EQ(dismissals, 1) << "Escape and clicks inside the dialog did not dismiss the deck";
}

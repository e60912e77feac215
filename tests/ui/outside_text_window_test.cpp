#include "app/window_qml_plugins.h"
#include "counting_listener.h"
#include "model/display_text.h"
#include "test_environment.h"
#include "test_window.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/shell_chats_view_model.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/main_shell_state.h"
#include "wait_until.h"
#include "window_driver.h"

#include <QAccessible>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What a history may hold in the names and texts that the views show: an image that would be
// fetched from the listener, a heading, an entity, a right-to-left mark, a NUL and a very long
// word. Folder names keep to what a file name can hold (no "/", no NUL, 255 bytes).
struct HostileTexts {
    explicit HostileTexts(quint16 port)
        : port(port)
    { }

    QString image(const char *name) const
    {
        return u"<img src=\"http://127.0.0.1:%1/%2.png\">"_s.arg(port).arg(QLatin1StringView(name));
    }

    quint16 port;
    const QString nul = QString(QChar(0));
    const QString folderWithImage = u"<img src=x onerror=alert(1)>"_s;
    const QString folderWithHeading = u"<h1>BIG &amp; \u200F\u05E9\u05DC\u05D5\u05DD"_s;
    const QString titleWithImage = image("title") + u"<h1>BIG"_s;
    const QString titleWithEntities
        = u"Tom &amp; Jerry \u200F\u05E9\u05DC\u05D5\u05DD <b>bold</b> "_s + nul + u" end"_s;
    const QString titleOfOneWord = QString(10000, u'W');
    const QString modelWithImage = u"claude-"_s + image("model") + u"<h1>BIG"_s;
    const QString modelWithEntities = u"<h1>model &amp; \u200F"_s + nul + u"x"_s;
    const QString skillName = image("skill") + u"<h1>Skill"_s;
    const QString skillDescription = u"Tom &amp; Jerry \u200F<h1>BIG "_s + nul + u" "_s + QString(10000, u'S');
    const QString signInNote = image("note") + u"<h1>Log-in failed &amp; \u200F"_s + nul + u"!"_s;
};

// One session of the history: its folder, its generated title and the model that answered.
struct HostileSession {
    QString id;
    QString folder;
    QString title;
    QString model;
};

QByteArray jsonLine(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// The window over a history of Claude sessions (written as the CLI writes them) and a skill whose
// names and texts are hostile, driven as a user would.
class OutsideTextWindow : public testing::Test, protected WindowDriver
{
protected:
    OutsideTextWindow()
        : WindowDriver(u"outside-text-"_s)
    { }
    ~OutsideTextWindow() override { closeWindow(); }

    void SetUp() override
    {
        ASSERT_TRUE(listener.isListening());
        ports.clock->advance(12h);
        vm.settingsFeature().setThreadVisibilityMaxAgeDays(0);
        const QString projects = TestEnvironment::scratchHome() + u"/projects/"_s;
        sessions = {
            { u"0b0c1d2e-0000-4000-8000-000000000001"_s, projects + texts.folderWithImage, texts.titleWithImage,
                texts.modelWithImage },
            { u"0b0c1d2e-0000-4000-8000-000000000002"_s, projects + texts.folderWithHeading, texts.titleWithEntities,
                texts.modelWithEntities },
            { u"0b0c1d2e-0000-4000-8000-000000000003"_s, projects + texts.folderWithImage, texts.titleOfOneWord,
                texts.modelWithEntities },
        };
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            const HostileSession &session = sessions[i];
            ASSERT_TRUE(QDir().mkpath(session.folder));
            writeSession(session, ports.clock->now().addSecs(-600 * (i + 1)));
            vm.metadataFeature().setGeneratedTitle(session.id, session.title);
        }
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/.claude/skills/hostile/SKILL.md"_s,
            (u"---\ndescription: "_s + texts.skillDescription + u"\n---\n# "_s + texts.skillName + u"\n"_s).toUtf8());
    }

    // The session's transcript as the CLI writes it: the prompt and an answer with its usage.
    static void writeSession(const HostileSession &session, const QDateTime &at)
    {
        QString encoded = session.folder;
        for (QChar &character : encoded) {
            if (!character.isLetterOrNumber() || character.unicode() > 0x7F)
                character = u'-';
        }
        const QString stamp = at.toString(Qt::ISODateWithMs);
        const QString answered = at.addSecs(5).toString(Qt::ISODateWithMs);
        const QJsonObject prompt{ { u"type"_s, u"user"_s }, { u"uuid"_s, session.id.left(30) + u"u1"_s },
            { u"parentUuid"_s, QJsonValue::Null }, { u"isSidechain"_s, false }, { u"timestamp"_s, stamp },
            { u"cwd"_s, session.folder }, { u"sessionId"_s, session.id }, { u"version"_s, u"2.1.348"_s },
            { u"message"_s, QJsonObject{ { u"role"_s, u"user"_s }, { u"content"_s, u"What is in here?"_s } } } };
        const QJsonObject answer{ { u"type"_s, u"assistant"_s }, { u"uuid"_s, session.id.left(30) + u"a1"_s },
            { u"parentUuid"_s, session.id.left(30) + u"u1"_s }, { u"isSidechain"_s, false },
            { u"timestamp"_s, answered }, { u"cwd"_s, session.folder }, { u"sessionId"_s, session.id },
            { u"version"_s, u"2.1.348"_s }, { u"requestId"_s, u"req-"_s + session.id.right(4) },
            { u"message"_s,
                QJsonObject{ { u"id"_s, u"msg-"_s + session.id.right(4) }, { u"type"_s, u"message"_s },
                    { u"role"_s, u"assistant"_s }, { u"model"_s, session.model },
                    { u"content"_s,
                        QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"Some notes."_s } } } },
                    { u"usage"_s,
                        QJsonObject{ { u"input_tokens"_s, 12000 }, { u"output_tokens"_s, 3000 },
                            { u"cache_creation_input_tokens"_s, 0 }, { u"cache_read_input_tokens"_s, 0 } } } } } };
        TestEnvironment::writeFile(
            TestEnvironment::scratchHome() + u"/.claude/projects/"_s + encoded + u'/' + session.id + u".jsonl"_s,
            jsonLine(prompt) + jsonLine(answer));
    }

    void openWindow(bool docked)
    {
        ASSERT_NO_FATAL_FAILURE(open(vm, docked));
        ASSERT_TRUE(waitUntilAdvancing(*ports.clock, 400ms, [&] {
            int listed = 0;
            for (const ClaudeThreadFolder &folder : vm.threadsFeature().state().folders.get())
                listed += folder.threads.size();
            return listed == sessions.size();
        }));
    }

    MainShellState *shellState() const { return window->findChild<MainShellState *>(u"mainShellState"_s); }

    // Time passes on the window's clock until the condition holds.
    bool settle(const std::function<bool()> &condition) { return waitUntilAdvancing(*ports.clock, 50ms, condition); }

    // What assistive technology reads of the items on show under `view`: each one's accessible name.
    QStringList accessibleNames(QQuickItem *view) const
    {
        QStringList names;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item)) {
                if (const QString name = node->text(QAccessible::Name); !name.isEmpty())
                    names.append(name);
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        if (view)
            walk(view);
        return names;
    }

    // Waits until assistive technology reads every text under the view (the item of that name, or
    // a popup's content) as it is shown, each whole within one name; reports the ones it does not.
    void expectRead(const QStringList &shown, const std::function<QQuickItem *()> &view, const char *where)
    {
        QStringList missing = shown;
        settle([&] {
            const QStringList names = accessibleNames(view());
            missing.removeIf([&](const QString &text) {
                return std::ranges::any_of(names, [&](const QString &name) { return name.contains(text); });
            });
            return missing.isEmpty();
        });
        for (const QString &text : std::as_const(missing))
            ADD_FAILURE() << where << ": nothing reads " << text.left(80).toStdString();
    }
    void expectRead(const QStringList &shown, const QString &viewName, const char *where)
    {
        expectRead(
            shown, [&] { return named(viewName); }, where);
    }

    // A title as the chat lists show it: its first letter in upper case.
    static QString listed(const QString &title) { return DisplayText::capitalizingFirstLetter(title); }
    QStringList listedTitles() const
    {
        return { listed(texts.titleWithImage), listed(texts.titleWithEntities), listed(texts.titleOfOneWord) };
    }

    // Every text item on show that holds markup characters draws them as characters: its format is
    // plain (or left to Qt, for a text that Qt would not take as markup). Returns how many it saw.
    int expectNoMarkupShown(const char *where)
    {
        int seen = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            const QVariant format = item->property("textFormat");
            const QString text = item->property("text").toString();
            if (format.isValid() && (text.contains(u'<') || text.contains(u'&'))) {
                ++seen;
                const int shown = format.toInt(); // Text.PlainText 0, RichText 1, AutoText 2, ...
                EXPECT_TRUE(shown == 0 || (shown == 2 && !Qt::mightBeRichText(text)))
                    << where << ": " << item->metaObject()->className() << ' ' << item->objectName().toStdString()
                    << " draws " << text.left(80).toStdString() << " as markup";
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return seen;
    }

    // Scrolls the dashboard so that the item is at its top, and waits for a frame.
    void scrollTo(const QString &objectName)
    {
        QQuickItem *page = named(u"usageDashboard"_s);
        QQuickItem *item = named(objectName);
        ASSERT_TRUE(page && item);
        const qreal y = item->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        page->setProperty("contentY", std::max<qreal>(0, y - 40));
        window->grabWindow();
    }

    // The card keeps inside the page, whatever its texts hold.
    void expectCardShown(const QString &name)
    {
        QQuickItem *card = named(name);
        ASSERT_TRUE(card) << name.toStdString();
        const QQuickItem *page = named(u"usageDashboard"_s);
        const QRectF onPage = card->mapRectToItem(page, QRectF(0, 0, card->width(), card->height()));
        EXPECT_GT(card->width(), 0) << name.toStdString();
        EXPECT_GT(card->height(), 0) << name.toStdString();
        EXPECT_GE(onPage.left(), 0) << name.toStdString();
        EXPECT_LE(onPage.right(), page->width() + 0.5) << name.toStdString() << " is pushed wide";
    }

    CountingListener listener;
    HostileTexts texts{ listener.port() };
    QList<HostileSession> sessions;
    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

} // namespace

// Docked, the sidebar lists the hostile history; the usage dashboard shows every card over it (and
// its project menu the folders), the skills library the skill and the settings screen a sign-in
// note: nothing crashes, nothing is fetched, no markup is drawn and each text reads as shown.
TEST_F(OutsideTextWindow, SidebarDashboardSkillsAndSettingsShowTheTextsAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(true));
    expectRead(listedTitles(), u"dockedChatSidebar"_s, "the sidebar");
    EXPECT_GT(expectNoMarkupShown("the sidebar"), 0);
    shot(u"sidebar"_s);

    // The dashboard's rows: titles with their first character in upper case, the start of a long one.
    shellState()->selectSection(MainShellState::Section::Usage);
    const QStringList cards{ u"overviewTiles"_s, u"tokenTerrainCard"_s, u"tokenHeatmapCard"_s, u"costTiles"_s,
        u"costByModelCard"_s, u"dailyCostCard"_s, u"sessionsByDayCard"_s, u"sessionsByHourCard"_s,
        u"projectBreakdownCard"_s, u"recentSessionsCard"_s };
    ASSERT_TRUE(waitUntil(
        [&] {
            return named(u"usageDashboardPage"_s) && std::ranges::all_of(cards, [&](const QString &card) {
                QQuickItem *item = named(card);
                return item && item->width() > 0 && item->height() > 0;
            });
        },
        60s));
    for (const QString &card : cards)
        ASSERT_NO_FATAL_FAILURE(expectCardShown(card));
    expectRead({ texts.folderWithImage, texts.folderWithHeading, texts.modelWithImage, texts.modelWithEntities,
                   texts.titleWithImage, texts.titleWithEntities, QString(100, u'W') },
        u"usageDashboard"_s, "the dashboard");
    EXPECT_GT(expectNoMarkupShown("the dashboard"), 0);
    shot(u"dashboard"_s);
    ASSERT_NO_FATAL_FAILURE(scrollTo(u"tokenHeatmapCard"_s));
    click(named(u"projectMenuButton"_s));
    QObject *menu = window->findChild<QObject *>(u"projectMenu"_s);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    expectRead(
        { texts.folderWithImage, texts.folderWithHeading },
        [&] { return menu->property("contentItem").value<QQuickItem *>(); }, "the dashboard's project menu");
    EXPECT_GT(expectNoMarkupShown("the dashboard's project menu"), 0);
    shot(u"dashboard-projects"_s);
    QTest::keyClick(window, Qt::Key_Escape);

    shellState()->selectSection(MainShellState::Section::Skills);
    expectRead({ texts.skillName, texts.skillDescription }, u"installedSection"_s, "the skills library");
    EXPECT_GT(expectNoMarkupShown("the skills library"), 0);
    shot(u"skills"_s);

    vm.sessionFeature().setAuthStatusNote(texts.signInNote);
    shellState()->selectSection(MainShellState::Section::Settings);
    expectRead({ texts.signInNote }, u"authStatusNote"_s, "the settings screen");
    EXPECT_GT(expectNoMarkupShown("the settings screen"), 0);
    shot(u"settings"_s);

    EXPECT_EQ(listener.connections(), 0) << "the window fetched from an address in a text";
}

// Undocked, the pill's recent-chats panel and the chat deck show the same history as written.
TEST_F(OutsideTextWindow, RecentChatsPanelAndDeckShowTheTextsAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(openWindow(false));
    ShellChatsViewModel *chats = parts()->chats();
    click(named(u"notchPill"_s));
    ASSERT_TRUE(settle([&] {
        QQuickItem *card = threadCard(sessions.first().id);
        return chats->notchBar()->showsOverlay() && card && effectiveOpacity(card) > 0.99;
    }));
    shot(u"panel"_s);
    expectRead(
        listedTitles(), [&] { return window->contentItem(); }, "the panel");
    EXPECT_GT(expectNoMarkupShown("the panel"), 0);
    QTest::keyClick(window, Qt::Key_Escape);
    chats->notchBar()->escapePressed();

    QQuickItem *pill = named(u"notchPill"_s);
    ASSERT_TRUE(pill);
    QTest::mouseDClick(window, Qt::LeftButton, {}, pill->mapToScene(QPointF(30, pill->height() / 2)).toPoint());
    ASSERT_TRUE(settle([&] { return chats->isDeckOpen() && named(u"deckCard:thread:"_s + sessions.first().id); }));
    expectRead(listedTitles(), u"deckCardGrid"_s, "the deck");
    EXPECT_GT(expectNoMarkupShown("the deck"), 0);
    shot(u"deck"_s);

    EXPECT_EQ(listener.connections(), 0) << "the window fetched from an address in a text";
}

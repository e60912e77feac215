#include "built_features.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_environment.h"
#include "test_ports.h"
#include "threads/sidebar_rules.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/threads/threads.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// thread-metadata.json as a test sees it: what was saved, and how often.
class CountingMetadataFile : public ThreadMetadataFilePort
{
public:
    ThreadMetadataStore load() override { return {}; }
    void save(const ThreadMetadataStore &store) override
    {
        ++saves;
        saved = store;
    }
    int saves = 0;
    ThreadMetadataStore saved;
};

class SidebarProjects : public testing::Test
{
protected:
    SidebarProjects()
    {
        Services services = ports.services();
        services.threadMetadataFile = metadataFile;
        vm = std::make_unique<Built<StreamFeatures>>(services);
    }

    QString folder(const QString &name)
    {
        const QString path = TestEnvironment::scratchHome() + u"/projects/"_s + name;
        QDir().mkpath(path);
        return path;
    }
    QStringList stored(QLatin1StringView key) const { return UserDefaults::textList(key); }
    const SidebarState &sidebar() const { return vm->threads.state(); }
    // The customizations a window starts with, as the user defaults keep them.
    void startWith(const QStringList &folderOrder, const QStringList &hiddenFolders = {})
    {
        Preferences::instance().set(Preferences::folderOrder, folderOrder);
        Preferences::instance().set(Preferences::hiddenFolderProjectPaths, hiddenFolders);
        vm->threads.loadSidebarCustomizations();
    }
    // The threads a full load lists, whose hand-off links the list straightens.
    void list(const ClaudeThreadFolder &folder) { vm->threads.showLoadedList({ folder }); }
    bool isCached(const QString &threadID) const
    {
        return vm->conversation.cache().cachedMessagesByThreadID.contains(threadID);
    }
    QString status() { return vm->session.state().statusText.get(); }

    TestPorts ports;
    std::shared_ptr<CountingMetadataFile> metadataFile = std::make_shared<CountingMetadataFile>();
    std::unique_ptr<Built<StreamFeatures>> vm;
};

ClaudeThreadSummary primaryThread(const QString &id, const QDateTime &lastMessageAt)
{
    ClaudeThreadSummary thread;
    thread.id = id;
    thread.kind = ClaudeThreadKind::Primary;
    thread.lastMessageAt = lastMessageAt;
    return thread;
}

} // namespace

TEST_F(SidebarProjects, ANewFolderComesFirstAndBecomesActiveWhenNoneIs)
{
    const QString notes = folder(u"notes"_s);
    const QString app = folder(u"app"_s);
    startWith({ u"/elsewhere"_s });

    // Surrounding white space and a trailing slash name the same folder.
    vm->sidebarFace->addProjectToSidebar(u"  "_s + notes + u"/ "_s);
    EXPECT_EQ(status(), u"Added project notes"_s);
    EXPECT_EQ(sidebar().folderOrder, (QStringList{ notes, u"/elsewhere"_s }));
    EXPECT_EQ(vm->conversation.state().activeFolderProjectPath.get(), notes);
    EXPECT_EQ(UserDefaults::value(Preferences::lastActiveProjectPath.key).value_or(QVariant()).toString(), notes);
    EXPECT_EQ(stored(Preferences::userAddedFolderProjectPaths.key), QStringList{ notes });
    ASSERT_EQ(sidebar().folders.get().size(), 1);
    EXPECT_EQ(sidebar().folders.get().first().projectPath, notes);

    // Another folder while one is active: the active one stays.
    vm->threads.addProjectToSidebar(app);
    EXPECT_EQ(status(), u"Added project app"_s);
    EXPECT_EQ(vm->conversation.state().activeFolderProjectPath.get(), notes);
    EXPECT_EQ(sidebar().folderOrder.first(), app);

    // The same folder again, listed: the order stays.
    vm->threads.addProjectToSidebar(notes + u"/."_s);
    EXPECT_EQ(status(), u"Project already in sidebar"_s);
    EXPECT_EQ(sidebar().folderOrder, (QStringList{ app, notes, u"/elsewhere"_s }));
    EXPECT_EQ(sidebar().userAddedFolderProjectPaths.size(), 2);
}

TEST_F(SidebarProjects, AHiddenFolderIsRestoredToTheFront)
{
    const QString web = folder(u"web"_s);
    startWith({ u"/a"_s, web }, { web });
    ASSERT_TRUE(sidebar().hiddenFolderProjectPaths.contains(web));
    vm->threads.addProjectToSidebar(web);
    EXPECT_EQ(status(), u"Restored project web"_s);
    EXPECT_TRUE(sidebar().hiddenFolderProjectPaths.isEmpty());
    EXPECT_TRUE(stored(Preferences::hiddenFolderProjectPaths.key).isEmpty());
    EXPECT_EQ(stored(Preferences::folderOrder.key), (QStringList{ web, u"/a"_s }));
}

TEST_F(SidebarProjects, APathThatIsNoFolderOnlySaysSo)
{
    const QString file = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/readme.md"_s, "x");
    for (const QString &path : { file, TestEnvironment::scratchHome() + u"/missing"_s }) {
        vm->threads.addProjectToSidebar(path);
        EXPECT_EQ(status(), u"Selected path is not a folder"_s);
    }
    vm->session.showStatus(QString());
    vm->threads.addProjectToSidebar(u"   "_s);
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(sidebar().userAddedFolderProjectPaths.isEmpty());
    EXPECT_FALSE(vm->conversation.state().activeFolderProjectPath.get());
}

TEST(HandoffLinks, BranchingFamiliesBecomeOneLineByDate)
{
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    const QHash<QString, QDateTime> dates{ { u"A"_s, t0 }, { u"B"_s, t0.addSecs(60) }, { u"C"_s, t0.addSecs(120) },
        { u"D"_s, t0.addSecs(30) } };
    struct Case {
        QHash<QString, QString> links;
        QHash<QString, QString> resolved;
    };
    const QList<Case> cases{
        // A single chain stays as it is.
        { { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } }, { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } } },
        // Two successors of A: the newer one follows the older.
        { { { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } }, { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s } } },
        // The family below the root, branching lower down, in date order: D, then B, then C.
        { { { u"B"_s, u"A"_s }, { u"C"_s, u"B"_s }, { u"D"_s, u"B"_s }, { u"E"_s, u"X"_s } },
            { { u"B"_s, u"A"_s }, { u"D"_s, u"B"_s }, { u"C"_s, u"D"_s }, { u"E"_s, u"X"_s } } },
        // A branching family that hangs from a cycle is left alone.
        { { { u"A"_s, u"C"_s }, { u"C"_s, u"A"_s }, { u"B"_s, u"A"_s } },
            { { u"A"_s, u"C"_s }, { u"C"_s, u"A"_s }, { u"B"_s, u"A"_s } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarRules::resolveHandoffLinks(c.links, dates), c.resolved);
}

TEST_F(SidebarProjects, ForkedHandoffIsRelinkedAndTheMovedThreadReloaded)
{
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    vm->metadata.setPredecessors({ { u"B"_s, u"A"_s }, { u"C"_s, u"A"_s } });
    vm->metadata.setCustomTitle(u"C"_s, u"Newer"_s);
    metadataFile->saves = 0;
    MessageCacheController &cache = vm->conversation.messageCache();
    for (const QString &id : { u"B"_s, u"C"_s }) {
        cache.updateCachedThreadMessages(id, { ChatMessage{} }, false);
        vm->threads.setChatImagePaths(id, { u"/img.png"_s });
    }
    const int imageRevision = sidebar().chatImageRevisions.value(u"C"_s);
    ClaudeThreadFolder folder;
    folder.projectPath = u"/p"_s;
    folder.threads
        = { primaryThread(u"C"_s, t0.addSecs(120)), primaryThread(u"B"_s, t0.addSecs(60)), primaryThread(u"A"_s, t0) };

    list(folder);
    EXPECT_EQ(metadataFile->saves, 1);
    EXPECT_EQ(metadataFile->saved.threads.value(u"C"_s).predecessorThreadID, u"B"_s);
    EXPECT_EQ(metadataFile->saved.threads.value(u"C"_s).customTitle, u"Newer"_s);
    EXPECT_EQ(metadataFile->saved.threads.value(u"B"_s).predecessorThreadID, u"A"_s);
    const MessageCacheState &state = vm->conversation.cache();
    EXPECT_FALSE(state.cachedMessagesByThreadID.contains(u"C"_s));
    EXPECT_FALSE(state.cachedThreadMessageOrder.contains(u"C"_s));
    EXPECT_TRUE(state.cachedMessagesByThreadID.contains(u"B"_s));
    EXPECT_FALSE(sidebar().historicalChatImagePaths.contains(u"C"_s));
    EXPECT_TRUE(sidebar().historicalChatImagePaths.contains(u"B"_s));
    EXPECT_EQ(sidebar().chatImageRevisions.value(u"C"_s), imageRevision + 1);

    // Once straight, nothing changes and nothing is saved: C, cached again, stays so.
    cache.updateCachedThreadMessages(u"C"_s, { ChatMessage{} }, false);
    list(folder);
    EXPECT_TRUE(isCached(u"C"_s));
    EXPECT_EQ(metadataFile->saves, 1);
}

TEST_F(SidebarProjects, ANewLinkReloadsEverySuccessorDownTheChain)
{
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    vm->metadata.setPredecessors({ { u"C"_s, u"B"_s }, { u"B"_s, u"A"_s }, { u"D"_s, u"A"_s } });
    metadataFile->saves = 0;
    // D is older than B: the line becomes A <- D <- B <- C; B's link changes, so B and C reload.
    ClaudeThreadFolder folder;
    folder.threads = { primaryThread(u"C"_s, t0.addSecs(300)), primaryThread(u"B"_s, t0.addSecs(200)),
        primaryThread(u"D"_s, t0.addSecs(100)), primaryThread(u"A"_s, t0) };
    for (const QString &id : { u"A"_s, u"B"_s, u"C"_s, u"D"_s })
        vm->conversation.messageCache().updateCachedThreadMessages(id, { ChatMessage{} }, false);
    list(folder);
    EXPECT_FALSE(isCached(u"B"_s));
    EXPECT_FALSE(isCached(u"C"_s));
    EXPECT_TRUE(isCached(u"A"_s));
    EXPECT_TRUE(isCached(u"D"_s));
    EXPECT_EQ(metadataFile->saved.threads.value(u"B"_s).predecessorThreadID, u"D"_s);
    EXPECT_EQ(metadataFile->saves, 1);
}

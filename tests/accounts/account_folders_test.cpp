#include "account_test_support.h"
#include "accounts/account_folders.h"
#include "accounts/detail/folder_entries.h"
#include "qt_test_printers.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every entry below `root` without following links: "dir", "link -> <target>" or the file's text.
QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> entries;
    const std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const QString &name : FolderEntries::list(folder).value_or(QStringList())) {
            const QString path = folder + u'/' + name;
            const QString key = path.mid(root.size() + 1);
            switch (FolderEntries::typeOf(path)) {
            case FolderEntries::Type::Link:
                entries.insert(key, u"link -> "_s + QFileInfo(path).symLinkTarget());
                break;
            case FolderEntries::Type::Folder:
                entries.insert(key, u"dir"_s);
                walk(path);
                break;
            default: {
                QFile file(path);
                entries.insert(key, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"?"_s);
            }
            }
        }
    };
    walk(root);
    return entries;
}

class AccountFoldersTest : public testing::Test
{
protected:
    QString home() const { return TestEnvironment::scratchHome(); }
    QString claudeDefaults() const { return home() + u"/.claude"_s; }
    QString codexDefaults() const { return home() + u"/.codex"_s; }

    ProviderAccount account(AccountProvider provider, const char *id = "0f8fad5b-d9cb-469f-a165-70867728950e") const
    {
        return { QString::fromLatin1(id), provider, std::nullopt, QDateTime() };
    }

    QString folderOf(const ProviderAccount &account) const
    {
        return AccountFolders::accountConfigDirectory(account).value_or(QString());
    }
};

TEST_F(AccountFoldersTest, PathsOfPrimaryAndExtraAccounts)
{
    EXPECT_EQ(AccountFolders::accountConfigDirectory(ProviderAccount::primary(AccountProvider::Claude)), std::nullopt);
    EXPECT_EQ(folderOf(account(AccountProvider::Codex)),
        home() + u"/.local/share/Corvane/Accounts/codex/0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_TRUE(AccountFolders::linkSharedHistory(ProviderAccount::primary(AccountProvider::Codex)));
    EXPECT_FALSE(QFileInfo::exists(AccountFolders::accountsDirectory()));
}

TEST_F(AccountFoldersTest, PreparedClaudeFolderLinksAllButTheLogin)
{
    TestEnvironment::writeFile(claudeDefaults() + u"/projects/-p/s.jsonl"_s, "{}\n");
    TestEnvironment::writeFile(claudeDefaults() + u"/settings.json"_s, "{}");
    TestEnvironment::writeFile(claudeDefaults() + u"/.credentials.json"_s, R"({"claudeAiOauth": {}})");
    TestEnvironment::writeFile(claudeDefaults() + u"/plugins/p.json"_s, "{}");
    const ProviderAccount extra = account(AccountProvider::Claude);

    ASSERT_TRUE(AccountFolders::prepareAccountDirectory(extra));

    const QString folder = folderOf(extra);
    const QMap<QString, QString> prepared = snapshot(folder);
    EXPECT_EQ(prepared.keys(), (QStringList{ u".claude.json"_s, u"plugins"_s, u"projects"_s, u"settings.json"_s }));
    EXPECT_EQ(prepared.value(u"projects"_s), u"link -> "_s + claudeDefaults() + u"/projects"_s);
    EXPECT_EQ(prepared.value(u"plugins"_s), u"link -> "_s + claudeDefaults() + u"/plugins"_s);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
        QFile::Permissions());

    // A second time nothing changes, not even an entry the CLI made itself.
    TestEnvironment::writeFile(folder + u"/.credentials.json"_s, "own login");
    const QMap<QString, QString> before = snapshot(folder);
    ASSERT_TRUE(AccountFolders::prepareAccountDirectory(extra));
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(AccountFoldersTest, RealHistoryFolderIsMergedThenLinked)
{
    const ProviderAccount extra = account(AccountProvider::Codex);
    const QString folder = folderOf(extra);
    TestEnvironment::writeFile(folder + u"/sessions/2026/01/02/a.jsonl"_s, "a");
    TestEnvironment::writeFile(folder + u"/sessions/2026/01/03/b.jsonl"_s, "b");
    TestEnvironment::writeFile(codexDefaults() + u"/sessions/2026/01/02/c.jsonl"_s, "c");

    ASSERT_TRUE(AccountFolders::linkSharedHistory(extra));

    EXPECT_EQ(snapshot(codexDefaults() + u"/sessions"_s),
        (QMap<QString, QString>{ { u"2026"_s, u"dir"_s }, { u"2026/01"_s, u"dir"_s }, { u"2026/01/02"_s, u"dir"_s },
            { u"2026/01/02/a.jsonl"_s, u"a"_s }, { u"2026/01/02/c.jsonl"_s, u"c"_s }, { u"2026/01/03"_s, u"dir"_s },
            { u"2026/01/03/b.jsonl"_s, u"b"_s } }));
    EXPECT_EQ(snapshot(folder).value(u"sessions"_s), u"link -> "_s + codexDefaults() + u"/sessions"_s);
}

TEST_F(AccountFoldersTest, MergeStoppedByANameLeavesBothFoldersAsTheyWere)
{
    const ProviderAccount extra = account(AccountProvider::Codex);
    const QString folder = folderOf(extra);
    const QString shared = codexDefaults() + u"/sessions"_s;
    TestEnvironment::writeFile(folder + u"/sessions/2026/01/02/a.jsonl"_s, "first"); // moved before the clash
    TestEnvironment::writeFile(folder + u"/sessions/2026/01/02/same.jsonl"_s, "account's");
    TestEnvironment::writeFile(folder + u"/sessions/z.jsonl"_s, "z");
    TestEnvironment::writeFile(shared + u"/2026/01/02/same.jsonl"_s, "shared");
    // A link in the shared history is not a folder to merge into, even when it leads to one.
    TestEnvironment::writeFile(home() + u"/elsewhere/x.jsonl"_s, "x");
    QDir().mkpath(folder + u"/sessions/linked"_s);
    QFile::link(home() + u"/elsewhere"_s, shared + u"/linked"_s);
    const QMap<QString, QString> accountBefore = snapshot(folder);
    const QMap<QString, QString> sharedBefore = snapshot(shared);

    const FolderResult<> linked = AccountFolders::linkSharedHistory(extra);

    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().kind, AccountFolderProblem::Kind::NameTaken);
    EXPECT_TRUE(userMessage(linked.error()).contains(shared)) << userMessage(linked.error()).toStdString();
    EXPECT_EQ(snapshot(folder), accountBefore);
    EXPECT_EQ(snapshot(shared), sharedBefore);
    EXPECT_EQ(snapshot(home() + u"/elsewhere"_s).keys(), QStringList{ u"x.jsonl"_s });
}

TEST_F(AccountFoldersTest, AFileInPlaceOfTheHistoryIsLeftAlone)
{
    const ProviderAccount extra = account(AccountProvider::Claude);
    TestEnvironment::writeFile(folderOf(extra) + u"/projects"_s, "not a folder");
    const FolderResult<> linked = AccountFolders::linkSharedHistory(extra);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().kind, AccountFolderProblem::Kind::NotAFolder);
    EXPECT_EQ(snapshot(folderOf(extra)).value(u"projects"_s), u"not a folder"_s);
}

TEST_F(AccountFoldersTest, RemovalDeletesLinksNeverWhatTheyLeadTo)
{
    TestEnvironment::writeFile(claudeDefaults() + u"/projects/-p/s.jsonl"_s, "session");
    TestEnvironment::writeFile(claudeDefaults() + u"/plugins/p.json"_s, "plugin");
    TestEnvironment::writeFile(home() + u"/outside/keep.txt"_s, "keep");
    const ProviderAccount extra = account(AccountProvider::Claude);
    ASSERT_TRUE(AccountFolders::prepareAccountDirectory(extra));
    const QString folder = folderOf(extra);
    TestEnvironment::writeFile(folder + u"/.credentials.json"_s, "login");
    // A link deeper down, in a folder of the account's own.
    TestEnvironment::writeFile(folder + u"/own/note.txt"_s, "own");
    QFile::link(home() + u"/outside"_s, folder + u"/own/outside"_s);
    const QMap<QString, QString> defaultsBefore = snapshot(claudeDefaults());

    ASSERT_TRUE(AccountFolders::removeAccountFiles(extra));

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(snapshot(claudeDefaults()), defaultsBefore);
    EXPECT_EQ(snapshot(home() + u"/outside"_s).value(u"keep.txt"_s), u"keep"_s);
}

TEST_F(AccountFoldersTest, RemovalFoldsARealHistoryFolderIntoTheSharedOne)
{
    const ProviderAccount extra = account(AccountProvider::Codex);
    const QString folder = folderOf(extra);
    TestEnvironment::writeFile(folder + u"/sessions/2026/01/02/a.jsonl"_s, "a");
    TestEnvironment::writeFile(folder + u"/auth.json"_s, "login");

    ASSERT_TRUE(AccountFolders::removeAccountFiles(extra));

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(snapshot(codexDefaults() + u"/sessions"_s).value(u"2026/01/02/a.jsonl"_s), u"a"_s);
}

TEST_F(AccountFoldersTest, RemovalThatCannotFoldTheHistoryDeletesNothing)
{
    const ProviderAccount extra = account(AccountProvider::Codex);
    const QString folder = folderOf(extra);
    TestEnvironment::writeFile(codexDefaults() + u"/config.toml"_s, "model = \"m\"");
    ASSERT_TRUE(AccountFolders::prepareAccountDirectory(extra));
    QFile::remove(folder + u"/sessions"_s);
    TestEnvironment::writeFile(folder + u"/sessions/a.jsonl"_s, "account's");
    TestEnvironment::writeFile(codexDefaults() + u"/sessions/a.jsonl"_s, "shared");
    TestEnvironment::writeFile(folder + u"/auth.json"_s, "login");
    const QMap<QString, QString> before = snapshot(folder);

    const FolderResult<> removed = AccountFolders::removeAccountFiles(extra);

    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, AccountFolderProblem::Kind::NameTaken);
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(AccountFoldersTest, FolderThatLeadsOutOfTheAccountsFolderIsRefused)
{
    const ProviderAccount extra = account(AccountProvider::Codex);
    const QString victim = home() + u"/victim"_s;
    TestEnvironment::writeFile(victim + u"/precious.txt"_s, "precious");

    // The account's own folder is a link.
    QDir().mkpath(QFileInfo(folderOf(extra)).path());
    QFile::link(victim, folderOf(extra));
    for (const FolderResult<> &result : { AccountFolders::removeAccountFiles(extra),
             AccountFolders::prepareAccountDirectory(extra), AccountFolders::linkSharedHistory(extra) }) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, AccountFolderProblem::Kind::NotAnAccountFolder);
    }

    // A parent of it is.
    QFile::remove(folderOf(extra));
    QDir(AccountFolders::accountsDirectory() + u"/codex"_s).removeRecursively();
    QDir().mkpath(victim + u"/0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    QFile::link(victim, AccountFolders::accountsDirectory() + u"/codex"_s);
    const FolderResult<> removed = AccountFolders::removeAccountFiles(extra);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, AccountFolderProblem::Kind::NotAnAccountFolder);

    EXPECT_EQ(snapshot(victim),
        (QMap<QString, QString>{
            { u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, u"dir"_s }, { u"precious.txt"_s, u"precious"_s } }));
}

} // namespace
